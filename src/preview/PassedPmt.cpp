#include "preview/PassedPmt.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "image/ByteWriter.h"
#include "image/ControlPackets.h"
#include "image/PacketReader.h"
#include "image/Pmt.h"
#include "image/PsiSection.h"
#include "ts/SectionReader.h"
#include "ts/TsFields.h"
#include "ts/TsFileReader.h"

namespace {

// How far into a capture its PMT is looked for: some seconds of any stream carry one many times.
constexpr int kPacketsSearchedForPmt = 200'000;
// Offsets in the section, from its table_id.
constexpr std::size_t kProgramNumberAt = kSectionHeaderSize;
constexpr std::size_t kPcrPidAt = kSectionHeaderSize + kSectionHeadRestSize;
constexpr std::size_t kProgramInfoLengthAt = kPcrPidAt + 2;

// The output PID the program's own map gives `pidIn`, as the image's input map lists it.
std::optional<int16_t> MappedPid(const ProgramEntry& program, int16_t pidIn) {
  for (const MapEntry& e : ProgramMapEntries(program))
    if (e.pidIn == pidIn) return e.pidOut;
  return std::nullopt;
}

// The section in `buffer` (placed at kSectionOffset of its first packet, as the builders place it)
// cut into its packets: the first 188 bytes, then 184 at a time behind a continuation header.
std::vector<DevicePacket> SectionPackets(std::span<const uint8_t> buffer, int16_t pid) {
  const std::size_t end = kSectionOffset + kSectionHeaderSize + static_cast<std::size_t>(SectionLength(buffer));
  std::vector<DevicePacket> packets(1);
  std::copy_n(buffer.begin(), kPacketSize, packets[0].begin());
  for (std::size_t at = kPacketSize; at < end; at += kTsPayloadSize) {
    DevicePacket& next = packets.emplace_back();
    StartTablePacket(next, pid, /*unitStart=*/false);
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(at), kTsPayloadSize, next.begin() + kTsHeaderSize);
  }
  return packets;
}

}  // namespace

std::vector<DevicePacket> RewritePmt(std::span<const uint8_t> section, const ProgramEntry& program) {
  const PacketReader in(section);
  if (section.size() < kProgramInfoLengthAt + 2 + kCrcSize || in.U8(0) != kPmtTableId ||
      in.U16(kProgramNumberAt) != program.ServiceId)
    return {};
  const std::size_t loopAt = kProgramInfoLengthAt + 2 + static_cast<std::size_t>(in.Length12(kProgramInfoLengthAt));
  const std::size_t loopEnd = section.size() - kCrcSize;
  if (loopAt > loopEnd) return {};

  // Room for the whole input section: the rewritten one is never longer.
  const std::size_t continuations = (std::max(kSectionOffset + section.size(), kPacketSize) - kPacketSize +
                                     kTsPayloadSize - 1) / kTsPayloadSize;
  std::vector<uint8_t> out(kPacketSize + continuations * kTsPayloadSize, 0xFF);
  StartTablePacket(std::span(out).first(kPacketSize), program.PmtPid);
  std::copy_n(section.begin(), loopAt, out.begin() + kSectionOffset);
  ByteWriter w(out, kSectionOffset + kPcrPidAt);
  w.SectionPid(MappedPid(program, in.SectionPid(kPcrPidAt)).value_or(kNoPid));
  w.Seek(kSectionOffset + loopAt);
  for (std::size_t at = loopAt; at < loopEnd;) {
    if (at + kEsEntryHeaderSize > loopEnd) return {};
    const std::size_t size = kEsEntryHeaderSize + static_cast<std::size_t>(in.Length12(at + kEsInfoLengthAt));
    if (at + size > loopEnd) return {};
    if (const std::optional<int16_t> pid = MappedPid(program, in.SectionPid(at + 1))) {
      w.U8(in.U8(at));  // stream_type
      w.SectionPid(*pid);
      w.Bytes(in.Bytes(at + kEsInfoLengthAt, size - kEsInfoLengthAt));  // ES_info_length and descriptors
    }
    at += size;
  }
  FinishSection(out, w);
  return SectionPackets(out, program.PmtPid);
}

std::vector<std::vector<DevicePacket>> FindPassedPmts(const std::filesystem::path& capture,
                                                      const std::vector<const ProgramEntry*>& programs) {
  std::vector<std::vector<DevicePacket>> found(programs.size());
  std::size_t missing = programs.size();
  std::map<int, SectionReader> readers;  // by PMT PID
  for (const ProgramEntry* program : programs) readers[program->PmtPid];
  int pid = 0;  // of the packet being read
  const auto onSection = [&](std::span<const uint8_t> section) {
    for (std::size_t k = 0; k < programs.size(); ++k)
      if (programs[k]->PmtPid == pid && found[k].empty() && !(found[k] = RewritePmt(section, *programs[k])).empty())
        --missing;
  };
  TsFileReader reader(capture);
  std::span<const uint8_t> packet;
  for (int n = 0; n < kPacketsSearchedForPmt && missing > 0 && !(packet = reader.Next()).empty(); ++n) {
    pid = TsPid(packet);
    if (const auto it = readers.find(pid); it != readers.end()) it->second.Push(packet, onSection);
  }
  return found;
}
