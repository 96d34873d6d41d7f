/*
 * Lays out the PAT as one packet per section and reads it back. BuildPat fills the sections in
 * order: section 0 opens with the network entry and takes kMaxPatProgramsFirstSection programs,
 * and later sections take kMaxPatProgramsPerSection. One program counter runs across all sections,
 * so each program appears once, in config order. ReadPat accepts the first packet only as a whole
 * PAT section on PID 0, takes the head from it and skips the network entry. It then reads each
 * further section from the packet of the same index, and that section's section_number must match;
 * the PMT PIDs stop at kMaxPrograms.
 */
#include "image/Pat.h"

#include <algorithm>

#include "image/ImageLayout.h"
#include "image/PsiSection.h"

namespace {

constexpr int kEntrySize = 4;  // program_number, then the PMT PID (the NIT's for program 0)

void WriteEntry(ByteWriter& w, uint16_t programNumber, int16_t pid) {
  w.U16(programNumber);
  w.SectionPid(pid);
}

// The entries from the reader's position up to the CRC, as far as the record has slots.
void ReadEntries(const PacketReader& packet, ByteReader& r, std::vector<int16_t>& pmtPids) {
  const auto crcAt = static_cast<int>(SectionCrcOffset(packet.Bytes(0, kPacketSize)));
  // Entries fill the span up to the CRC, four bytes each. A one-program first section has
  // section_length 17, so the CRC sits at 21, and reading from 17 (after the network entry) gives
  // one entry. A too-short length gives zero, not a negative count.
  const int count = std::max((crcAt - static_cast<int>(r.Position())) / kEntrySize, 0);
  for (int j = 0; j < count && static_cast<int>(pmtPids.size()) < kMaxPrograms; ++j) {
    r.Skip(2);  // program_number: the PMT carries it again
    pmtPids.push_back(r.SectionPid());
  }
}

bool IsPatSection(const PacketReader& packet) {
  return IsTablePacket(packet, kPatPid) && SectionIsWhole(packet.Bytes(0, kPacketSize), kPatTableId);
}

}  // namespace

std::vector<DevicePacket> BuildPat(const MuxConfig& cfg, int psiVersion) {
  const int n = StoredProgramCount(cfg);
  const int sections = PatSectionCount(n);
  std::vector<DevicePacket> packets(static_cast<std::size_t>(sections));
  int k = 0;
  for (int s = 0; s < sections; ++s) {
    DevicePacket& packet = packets[static_cast<std::size_t>(s)];
    StartTablePacket(packet, kPatPid);
    const SectionHead head{kPatTableId, static_cast<uint16_t>(cfg.A.TransportStreamId), psiVersion,
                           static_cast<uint8_t>(s), static_cast<uint8_t>(sections - 1)};
    ByteWriter w = BeginSection(packet, head, kPsiLengthFlags);
    int room = kMaxPatProgramsPerSection;
    if (s == 0) {
      WriteEntry(w, 0, kNitPid);  // program_number 0 names the network PID
      room = kMaxPatProgramsFirstSection;
    }
    for (; room > 0 && k < n; --room, ++k) WriteEntry(w, cfg.A.Programs[k].ServiceId, cfg.A.PmtPidOfProgram[k]);
    FinishSection(packet, w);
  }
  return packets;
}

std::optional<PatContent> ReadPat(std::span<const uint8_t> packets) {
  const std::optional<PacketReader> first = PacketIn(packets, 0);
  if (!first || !IsPatSection(*first)) return std::nullopt;
  ByteReader r(*first, kSectionOffset);
  const SectionHead head = ReadSectionHead(r);
  PatContent pat;
  pat.transportStreamId = head.extension;
  pat.version = head.version;
  pat.sections = head.lastNumber + 1;
  r.Skip(kEntrySize);  // the network entry
  ReadEntries(*first, r, pat.pmtPids);

  for (int s = 1; s < pat.sections && static_cast<int>(pat.pmtPids.size()) < kMaxPrograms; ++s) {
    const std::optional<PacketReader> next = PacketIn(packets, s);
    if (!next || !IsPatSection(*next)) return std::nullopt;
    ByteReader rest(*next, kSectionOffset);
    // A section out of its place ends the read with no PAT at all.
    if (ReadSectionHead(rest).number != s) return std::nullopt;
    ReadEntries(*next, rest, pat.pmtPids);
  }
  return pat;
}
