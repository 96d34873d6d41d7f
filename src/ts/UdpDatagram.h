#pragma once
// What one datagram of a live stream carries: IP gateways send 1 to 7 transport-stream packets of
// 188 bytes each (1316 bytes is usual), either bare or behind an RTP header (payload type 33).
// Anything else (another protocol on the port, a cut or damaged datagram) carries no packets.

#include <cstdint>
#include <optional>
#include <span>

enum class DatagramKind { kForeign, kPlain, kRtp };

struct DatagramPackets {
  DatagramKind kind = DatagramKind::kForeign;
  std::span<const uint8_t> packets;  // whole 188-byte packets, each starting with the sync byte
  std::optional<uint16_t> sequence;  // the RTP sequence number
  std::optional<uint32_t> ssrc;      // the RTP synchronisation source: which sender's stream it is
};

// Reads `datagram` as bare packets or RTP (version 2; CSRCs, a header extension and padding passed
// over). A datagram that is neither comes back kForeign with no packets.
DatagramPackets ReadDatagram(std::span<const uint8_t> datagram);

// RTP datagrams the network lost, from the sequence numbers that arrive: a step forward of up to
// kRtpMostDropout counts the numbers skipped; a number at or just behind the last (reordered or
// repeated, up to kRtpMostMisorder back) is counted apart and leaves the count of lost ones as it is.
// Any other jump is taken, as RTP's own receivers take it (RFC 3550 appendix A.1), for the sender
// having restarted its numbering when the next datagram follows on from it: counting resumes there
// and nothing is counted lost for the jump. A lone datagram far off the sequence counts as neither.
inline constexpr uint16_t kRtpMostDropout = 3000;
inline constexpr uint16_t kRtpMostMisorder = 100;

class RtpSequence {
 public:
  void Take(uint16_t sequence);
  int64_t lost() const { return lost_; }
  int64_t late() const { return late_; }
  int64_t restarts() const { return restarts_; }  // jumps taken as the sender's numbering restarted

 private:
  std::optional<uint16_t> last_;
  std::optional<uint16_t> afterJump_;  // the number that would confirm the last jump as a restart
  int64_t lost_ = 0;
  int64_t late_ = 0;
  int64_t restarts_ = 0;
};
