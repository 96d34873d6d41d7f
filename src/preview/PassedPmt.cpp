#include "preview/PassedPmt.h"

#include <algorithm>
#include <vector>

#include "image/ControlPackets.h"
#include "image/Crc32.h"
#include "image/PsiSection.h"
#include "preview/TsFields.h"
#include "preview/TsFileReader.h"

namespace {

// How far into a capture its PMT is looked for: some seconds of any stream carry one many times.
constexpr int kPacketsSearchedForPmt = 200'000;
constexpr std::size_t kProgramInfoLengthAt = kSectionBodyAt + 2;  // after PCR_PID
constexpr std::size_t kEsEntryHeaderSize = 5;                     // stream_type, elementary_PID, ES_info_length

int TwelveBits(std::span<const uint8_t> p, std::size_t at) { return (p[at] & 0x0F) << 8 | p[at + 1]; }
int ThirteenBits(std::span<const uint8_t> p, std::size_t at) { return (p[at] & 0x1F) << 8 | p[at + 1]; }
void StorePid(std::span<uint8_t> p, std::size_t at, int pid) {
  p[at] = static_cast<uint8_t>(0xE0 | ((pid >> 8) & 0x1F));
  p[at + 1] = static_cast<uint8_t>(pid & 0xFF);
}

// The program's own map: input PID to output PID, as the image's input map lists it.
std::optional<int16_t> MappedPid(const ProgramEntry& program, int pidIn) {
  std::vector<MapEntry> entries{{program.PcrPidIn, program.PcrPidOut}, {program.VideoPidIn, program.VideoPidOut}};
  for (const AudioStream& a : program.Audio) entries.push_back({a.PidIn, a.PidOut});
  for (const DataStream& d : program.Data) entries.push_back({d.PidIn, d.PidOut});
  for (const MapEntry& e : entries)
    if (e.pidIn == pidIn && e.pidOut != kNoPid) return e.pidOut;
  return std::nullopt;
}

}  // namespace

std::optional<DevicePacket> RewritePmt(std::span<const uint8_t> packet, const ProgramEntry& program) {
  const bool unitStart = (packet[1] & kUnitStart) != 0;
  if (packet[0] != kTsSync || !unitStart || TsPid(packet) != program.PmtPid || packet[4] != 0 ||
      packet[kSectionOffset] != kPmtTableId)
    return std::nullopt;
  const std::size_t sectionEnd = kSectionOffset + kSectionHeaderSize + static_cast<std::size_t>(SectionLength(packet));
  const std::size_t programNumberAt = kSectionOffset + kSectionHeaderSize;
  if (sectionEnd > kPacketSize || ((packet[programNumberAt] << 8) | packet[programNumberAt + 1]) != program.ServiceId)
    return std::nullopt;
  const std::size_t loopAt =
      kProgramInfoLengthAt + 2 + static_cast<std::size_t>(TwelveBits(packet, kProgramInfoLengthAt));
  const std::size_t loopEnd = sectionEnd - kCrcSize;
  if (loopAt > loopEnd) return std::nullopt;

  DevicePacket out;
  out.fill(0xFF);
  std::copy(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(loopAt), out.begin());
  StorePid(out, kSectionBodyAt, MappedPid(program, ThirteenBits(packet, kSectionBodyAt)).value_or(kNoPid));
  std::size_t written = loopAt;
  for (std::size_t at = loopAt; at < loopEnd;) {
    if (at + kEsEntryHeaderSize > loopEnd) return std::nullopt;
    const std::size_t size = kEsEntryHeaderSize + static_cast<std::size_t>(TwelveBits(packet, at + 3));
    if (at + size > loopEnd) return std::nullopt;
    if (const std::optional<int16_t> pid = MappedPid(program, ThirteenBits(packet, at + 1))) {
      std::copy_n(packet.begin() + static_cast<std::ptrdiff_t>(at), size,
                  out.begin() + static_cast<std::ptrdiff_t>(written));
      StorePid(out, written + 1, *pid);
      written += size;
    }
    at += size;
  }
  const std::size_t length = written + kCrcSize - (kSectionOffset + kSectionHeaderSize);
  out[kSectionOffset + 1] = static_cast<uint8_t>((out[kSectionOffset + 1] & 0xF0) | (length >> 8));
  out[kSectionOffset + 2] = static_cast<uint8_t>(length & 0xFF);
  SetSectionCrc(out);
  return out;
}

std::vector<std::optional<DevicePacket>> FindPassedPmts(const std::filesystem::path& capture,
                                                        const std::vector<const ProgramEntry*>& programs) {
  std::vector<std::optional<DevicePacket>> found(programs.size());
  std::size_t missing = programs.size();
  TsFileReader reader(capture);
  std::span<const uint8_t> packet;
  for (int n = 0; n < kPacketsSearchedForPmt && missing > 0 && !(packet = reader.Next()).empty(); ++n)
    for (std::size_t k = 0; k < programs.size(); ++k)
      if (!found[k] && (found[k] = RewritePmt(packet, *programs[k]))) --missing;
  return found;
}
