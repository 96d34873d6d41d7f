/*
 * ReadDatagram tests a datagram first as bare packets, then as an RTP header whose payload must
 * pass the same packet test, and hands back the packets in place with the RTP sequence number and
 * SSRC. RtpSequence keeps the last sequence number it accepted and, while a large jump is
 * unconfirmed, the number that would confirm it, and counts lost, late and restarted numbering
 * from the 16-bit difference between arrivals.
 */
#include "ts/UdpDatagram.h"

#include <cstddef>

#include "image/DevicePacket.h"

namespace {
constexpr std::size_t kMaxPacketsPerDatagram = 7;
constexpr std::size_t kRtpHeaderBytes = 12;
constexpr std::size_t kRtpExtensionHeaderBytes = 4;
constexpr unsigned kRtpVersion = 2;
constexpr unsigned kRtpPayloadMp2t = 33;

// Network byte order: the first byte is the high one.
std::size_t Be16(const uint8_t* at) { return static_cast<std::size_t>(at[0] << 8 | at[1]); }
uint32_t Be32(const uint8_t* at) { return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3]; }

bool IsPackets(std::span<const uint8_t> bytes) {
  // 1316 bytes passes as 7 packets; 1317 bytes, or 8 packets, fails before any sync byte is looked
  // at.
  if (bytes.empty() || bytes.size() % kPacketSize != 0 || bytes.size() / kPacketSize > kMaxPacketsPerDatagram) return false;
  for (std::size_t at = 0; at < bytes.size(); at += kPacketSize)
    if (bytes[at] != kTsSync) return false;
  return true;
}

// The payload behind an RTP header, or nothing when the header does not fit the datagram.
std::optional<std::span<const uint8_t>> RtpPayload(std::span<const uint8_t> datagram) {
  if (datagram.size() < kRtpHeaderBytes) return std::nullopt;
  const uint8_t first = datagram[0];
  if ((first >> 6) != kRtpVersion || (datagram[1] & 0x7F) != kRtpPayloadMp2t) return std::nullopt;
  const bool padded = first & 0x20;
  const bool extended = first & 0x10;
  // The low four bits count the CSRCs of 4 bytes each, so a first byte of 0x82 (version 2, two
  // CSRCs) puts the payload at 20.
  std::size_t start = kRtpHeaderBytes + 4 * std::size_t{first & 0x0Fu};
  if (extended) {
    if (start + kRtpExtensionHeaderBytes > datagram.size()) return std::nullopt;
    // The extension's length, at its third and fourth bytes, counts 32-bit words and may carry
    // start past the datagram; the check below catches that.
    start += kRtpExtensionHeaderBytes + 4 * Be16(&datagram[start + 2]);
  }
  std::size_t end = datagram.size();
  if (padded) {
    // The last byte counts the padding, itself included, so zero or more than the whole datagram
    // is damage.
    const std::size_t padding = datagram[end - 1];
    if (padding == 0 || padding > end) return std::nullopt;
    end -= padding;
  }
  // start equal to end leaves an empty payload, which IsPackets then refuses.
  if (start > end) return std::nullopt;
  return datagram.subspan(start, end - start);
}
}  // namespace

DatagramPackets ReadDatagram(std::span<const uint8_t> datagram) {
  // A bare packet starts 0x47, which is RTP version 1: the two forms never overlap.
  if (IsPackets(datagram)) return {DatagramKind::kPlain, datagram, std::nullopt, std::nullopt};
  const auto payload = RtpPayload(datagram);
  if (payload && IsPackets(*payload))
    return {DatagramKind::kRtp, *payload, static_cast<uint16_t>(Be16(&datagram[2])), Be32(&datagram[8])};
  return {};
}

void RtpSequence::Take(uint16_t sequence) {
  if (last_) {
    // Unsigned 16-bit wrap makes 65535 followed by 0 a step of 1.
    const auto step = static_cast<uint16_t>(sequence - *last_);
    // A step above 65436 is a number up to 100 behind the last; last_ stays where it was.
    if (step == 0 || step > 0x10000 - kRtpMostMisorder) {
      ++late_;
      return;
    }
    // First sight of a jump, say 100 then 5000, records 5001 and returns without moving last_;
    // 5001 next counts a restart and moves on; 101 next is a step of 1 instead.
    if (step >= kRtpMostDropout) {
      const bool followsTheJump = afterJump_ == sequence;
      afterJump_ = static_cast<uint16_t>(sequence + 1);
      if (!followsTheJump) return;
      ++restarts_;
    } else {
      // 10 then 13 counts 11 and 12 as lost.
      lost_ += step - 1;
    }
  }
  // Every number accepted here drops a jump still awaiting its confirmation.
  afterJump_.reset();
  last_ = sequence;
}
