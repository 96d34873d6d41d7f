/*
 * Builds transport stream packets for tests: plain payload packets, packets whose adaptation field
 * carries a PCR, PSI payloads spread over packets, and long-form sections with their CRC. Capture
 * assembles whole timed streams from TsPacket and PcrPacket, keeping one continuity counter per
 * PID, and WriteCapture writes such a stream to a file. Every packet starts as a TsPacket, and the
 * other builders only overwrite its header and adaptation bytes.
 */
#include "CaptureBuilders.h"

#include <algorithm>
#include <map>

#include "FileTestSupport.h"
#include "RecordBuilders.h"
#include "image/Crc32.h"
#include "image/PsiSection.h"
#include "image/TsHeader.h"
#include "ts/TsFields.h"

namespace {
constexpr uint8_t kAdaptationAndPayload = 0x30;
constexpr uint8_t kPcrAdaptationLength = 7;  // the flags byte and the six PCR bytes
constexpr uint8_t kPcrFlag = 0x10;
}  // namespace

DevicePacket TsPacket(int pid, int counter) {
  DevicePacket p;
  StartTablePacket(p, static_cast<int16_t>(pid), false);
  SetContinuity(p, counter);
  return p;
}

DevicePacket PcrPacket(int pid, int counter, int64_t pcr) {
  DevicePacket p = TsPacket(pid, counter);
  // Sets adaptation_field_control to adaptation field followed by payload, and keeps the
  // continuity counter in the low four bits.
  p[3] = static_cast<uint8_t>(kAdaptationAndPayload | (p[3] & 0x0F));
  p[4] = kPcrAdaptationLength;
  p[5] = kPcrFlag;
  WritePcr(p, pcr);
  return p;
}

std::vector<DevicePacket> PsiPackets(int pid, std::span<const uint8_t> payload, std::size_t stuffing) {
  std::vector<DevicePacket> packets;
  std::size_t at = 0;
  do {
    // The counter is the packet's index, read before emplace_back adds the packet, so the first
    // packet gets 0. The do-while makes one packet even for an empty payload.
    DevicePacket& p = packets.emplace_back(TsPacket(pid, static_cast<int>(packets.size())));
    std::size_t start = kTsHeaderSize;
    if (packets.size() == 1) {
      p[1] |= kUnitStart;
      if (stuffing > 0) {
        p[3] = static_cast<uint8_t>(kAdaptationAndPayload | (p[3] & 0x0F));
        // The length byte does not count itself, so a `stuffing` of 1 gives length 0 and no flags
        // byte. Bytes after the flags byte are left as TsPacket made them.
        p[4] = static_cast<uint8_t>(stuffing - 1);  // adaptation_field_length
        if (stuffing > 1) p[5] = 0x00;            // no flags: stuffing bytes only
        start += stuffing;
      }
    }
    // For example, a 200-byte payload without stuffing fills 184 bytes of the first packet and 16
    // of the second; the rest of the second stays as TsPacket made it.
    const std::size_t take = std::min(payload.size() - at, kPacketSize - start);
    const auto from = payload.begin() + static_cast<std::ptrdiff_t>(at);
    std::copy_n(from, take, p.begin() + static_cast<std::ptrdiff_t>(start));
    at += take;
  } while (at < payload.size());
  return packets;
}

std::vector<uint8_t> LongSection(uint8_t tableId, uint16_t extension, std::span<const uint8_t> body, int version,
                                 uint8_t sectionNumber, uint8_t lastSectionNumber) {
  // section_length counts every byte after itself: the five header bytes written after it, the
  // body and the CRC. Its top four bits share a byte with kPsiLengthFlags.
  const std::size_t length = kSectionHeadRestSize + body.size() + kCrcSize;
  std::vector<uint8_t> section{tableId,
                               static_cast<uint8_t>(kPsiLengthFlags | length >> 8),
                               static_cast<uint8_t>(length),
                               static_cast<uint8_t>(extension >> 8),
                               static_cast<uint8_t>(extension),
                               static_cast<uint8_t>(kVersionByteBase | (version & kMaxPsiVersion) << 1),
                               sectionNumber,
                               lastSectionNumber};
  section.insert(section.end(), body.begin(), body.end());
  const uint32_t crc = Crc32Mpeg2(section);
  // The CRC covers everything from table_id on and is appended most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) section.push_back(static_cast<uint8_t>(crc >> shift));
  return section;
}

void WriteCapture(const std::filesystem::path& path, const std::vector<DevicePacket>& packets) {
  WriteBytes(path, Flatten(packets));
}

int PacketsOnPid(std::span<const uint8_t> stream, int pid) {
  int count = 0;
  // A trailing partial packet is not counted, and no sync byte is checked.
  for (std::size_t at = 0; at + kPacketSize <= stream.size(); at += kPacketSize)
    if (TsPid(stream.subspan(at, kPacketSize)) == pid) ++count;
  return count;
}

std::vector<DevicePacket> Capture(int packets, int pcrPid, const std::vector<StreamSpec>& streams, int64_t pcrStart) {
  // A 188-byte packet is 1504 bits, timed on the 27 MHz PCR clock. At 1,000,000 bit/s that is
  // 40,608 ticks per packet, so 20 packets are 812,160 ticks, about 30 ms.
  constexpr double kTicksPerPacket = 1504.0 * 27e6 / kCaptureRate;
  std::vector<DevicePacket> capture;
  // Each PID's counter starts at 0 on first use, null packets included.
  std::map<int, int> counters;
  for (int i = 0; i < packets; ++i) {
    // A PCR packet takes the slot ahead of any stream, so packet 0 is always one; a negative
    // pcrPid sends no PCR.
    if (pcrPid >= 0 && i % 20 == 0) {
      const auto pcr = pcrStart + static_cast<int64_t>(i * kTicksPerPacket);
      capture.push_back(PcrPacket(pcrPid, counters[pcrPid]++, pcr));
      continue;
    }
    int pid = kNullPid;
    for (const StreamSpec& s : streams)
      if (i % s.every == 1 % s.every) pid = s.pid;
    capture.push_back(TsPacket(pid, counters[pid]++));
  }
  return capture;
}
