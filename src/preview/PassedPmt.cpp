#include "preview/PassedPmt.h"

#include <algorithm>
#include <vector>

#include "image/ByteWriter.h"
#include "image/ControlPackets.h"
#include "image/PacketReader.h"
#include "image/Pmt.h"
#include "image/PsiSection.h"
#include "preview/TsFields.h"
#include "preview/TsFileReader.h"

namespace {

// How far into a capture its PMT is looked for: some seconds of any stream carry one many times.
constexpr int kPacketsSearchedForPmt = 200'000;
constexpr std::size_t kProgramInfoLengthAt = kSectionBodyAt + 2;  // after PCR_PID

// The output PID the program's own map gives `pidIn`, as the image's input map lists it.
std::optional<int16_t> MappedPid(const ProgramEntry& program, int16_t pidIn) {
  for (const MapEntry& e : ProgramMapEntries(program))
    if (e.pidIn == pidIn) return e.pidOut;
  return std::nullopt;
}

}  // namespace

std::optional<DevicePacket> RewritePmt(std::span<const uint8_t> packet, const ProgramEntry& program) {
  const PacketReader in(packet);
  const bool unitStart = (in.U8(1) & kUnitStart) != 0;
  if (in.U8(0) != kTsSync || !unitStart || TsPid(packet) != program.PmtPid || in.U8(4) != 0 ||
      in.U8(kSectionOffset) != kPmtTableId)
    return std::nullopt;
  const std::size_t sectionEnd = kSectionOffset + kSectionHeaderSize + static_cast<std::size_t>(SectionLength(packet));
  if (sectionEnd > kPacketSize || in.U16(kSectionOffset + kSectionHeaderSize) != program.ServiceId) return std::nullopt;
  const std::size_t loopAt = kProgramInfoLengthAt + 2 + static_cast<std::size_t>(in.Length12(kProgramInfoLengthAt));
  const std::size_t loopEnd = sectionEnd - kCrcSize;
  if (loopAt > loopEnd) return std::nullopt;

  DevicePacket out;
  out.fill(0xFF);
  std::copy(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(loopAt), out.begin());
  ByteWriter w(out, kSectionBodyAt);
  w.SectionPid(MappedPid(program, in.SectionPid(kSectionBodyAt)).value_or(kNoPid));
  w.Seek(loopAt);
  for (std::size_t at = loopAt; at < loopEnd;) {
    if (at + kEsEntryHeaderSize > loopEnd) return std::nullopt;
    const std::size_t size = kEsEntryHeaderSize + static_cast<std::size_t>(in.Length12(at + kEsInfoLengthAt));
    if (at + size > loopEnd) return std::nullopt;
    if (const std::optional<int16_t> pid = MappedPid(program, in.SectionPid(at + 1))) {
      w.U8(in.U8(at));  // stream_type
      w.SectionPid(*pid);
      w.Bytes(in.Bytes(at + kEsInfoLengthAt, size - kEsInfoLengthAt));  // ES_info_length and descriptors
    }
    at += size;
  }
  FinishSection(out, w);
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
