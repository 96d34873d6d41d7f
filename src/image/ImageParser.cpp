/*
 * Turns a played-back image into record fields, reading each part at the packet index that
 * ImageLayout fixes for it. The PAT is read first because its program count and section count
 * decide where the NIT, SDT and PMTs sit. The header, input maps and PCR list come afterwards: the
 * maps and the PCR list match streams by the output PIDs that the PMTs have just filled in.
 * TableSectionsIntact follows the same layout but only checks CRCs.
 */
#include "image/ImageParser.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "config/RecordOps.h"
#include "image/ControlPackets.h"
#include "image/Crc32.h"
#include "image/ImageLayout.h"
#include "image/Nit.h"
#include "image/PacketReader.h"
#include "image/Pat.h"
#include "image/Pmt.h"
#include "image/Sdt.h"

namespace {

bool IsControl(const PacketReader& p, ControlType type) {
  return IsControlPacket(p.Bytes(0, kPacketSize).data(), type);
}

// Reads the layout BuildHeaderPacket writes: gap 0 at offset 10, ByteGap at 12, then gaps 1..9 in
// pairs from 13, e.g. gap 2 at 15. Block A's pacing is stored only when the image has programs,
// while block B's copy always is.
void ReadHeader(const PacketReader& p, MuxConfig& cfg, int n) {
  Pacing pacing;
  pacing.PacketGap[0] = p.U16Le(kHeaderPacingOffset);
  pacing.ByteGap = p.U8(kHeaderByteGapOffset);
  for (int i = 1; i < kPacingCycle; ++i)
    pacing.PacketGap[i] = p.U16Le(kHeaderByteGapOffset + 1 + 2 * static_cast<std::size_t>(i - 1));
  if (n > 0) StorePacing(cfg.A.NetworkParams, pacing);
  StorePacing(cfg.B.NetworkParamsCopy, pacing);
}

// Gives the entry's input PID and input to every stream of every program that leaves on `out`.
bool AssignMapEntry(MuxConfig& cfg, int16_t input, int16_t in, int16_t out) {
  bool matched = false;
  // One output PID can match several streams, even in several programs. Each match gets the input
  // PID, and its program moves to this input.
  auto match = [&](int16_t streamOut, int16_t& streamIn, int k) {
    if (streamOut != out) return;
    cfg.A.InputOfProgram[k] = input;
    streamIn = in;
    matched = true;
  };
  for (int k = 0; k < StoredProgramCount(cfg); ++k) {
    ProgramEntry& p = cfg.A.Programs[k];
    match(p.PcrPidOut, p.PcrPidIn, k);
    match(p.VideoPidOut, p.VideoPidIn, k);
    for (AudioStream& a : p.Audio) match(a.PidOut, a.PidIn, k);
    for (DataStream& d : p.Data) match(d.PidOut, d.PidIn, k);
  }
  return matched;
}

int ReadInputMaps(std::span<const uint8_t> image, MuxConfig& cfg) {
  int badPackets = 0;
  int ghosts = 0;
  GhostPidTable& table = cfg.B.GhostTable;
  for (int i = 0; i < kAsiInputs; ++i) {
    const std::optional<PacketReader> p = PacketIn(image, kFirstInputMapIndex + i);
    // A missing or mistyped map packet is counted and skipped, and the remaining inputs are still
    // read.
    if (!p || !IsControl(*p, ControlType::InputMap)) {
      ++badPackets;
      continue;
    }
    const auto input = static_cast<int16_t>(i + 1);
    for (int e = 0; e < kMapEntriesPerPacket; ++e) {
      const std::size_t at = kMapEntriesOffset + kMapEntrySize * static_cast<std::size_t>(e);
      const int16_t out = p->ControlPid(at + 2);
      // Entries are packed from the first slot, so the first kNoPid output ends this input's list.
      if (out == kNoPid) break;
      const int16_t in = p->ControlPid(at);
      // An entry becomes a ghost only when no stream claims its output, it has an input PID and
      // the table still has room; any other unmatched entry is dropped.
      if (AssignMapEntry(cfg, input, in, out) || in == kNoPid || ghosts == kMaxGhostEntries) continue;
      table.Input[ghosts] = input;
      table.PidIn[ghosts] = in;
      table.PidOut[ghosts] = out;
      ++ghosts;
    }
  }
  // The count runs across all inputs, so the ghosts of every map fill one table in input order.
  table.Count = static_cast<int16_t>(ghosts);
  return badPackets;
}

// Program k from its PMT packet. Whatever the packet holds, the program takes its service ID from the
// packet's program_number bytes and its streams' work flags are cleared; the rest comes only from a
// PMT that reads whole.
void StorePmt(std::span<const uint8_t> packets, MuxConfig& cfg, int k) {
  // A packet cut short leaves program k exactly as it was.
  if (!PacketIn(packets, 0)) return;
  ProgramEntry& program = cfg.A.Programs[k];
  program.ServiceId = PmtProgramNumber(packets);
  for (AudioStream& a : program.Audio) a.Claimed = 0;
  for (DataStream& d : program.Data) d.Claimed = 0;
  // On success, the program that was read replaces the whole entry.
  if (const std::optional<ProgramEntry> read = ReadPmt(packets, cfg.A.PmtPidOfProgram[k], program)) program = *read;
}

void ReadPcrList(const PacketReader& p, MuxConfig& cfg, int n) {
  // Only the first n list B slots are read, and never more than 54. Each PID sets the flag of
  // every program whose PCR leaves on it.
  for (int j = 0; j < n && j < kPcrListBCapacity; ++j) {
    const std::size_t at = kPcrListBOffset + kPcrEntrySize * static_cast<std::size_t>(j);
    const int16_t pid = p.ControlPid(at);
    const uint8_t adjust = (p.U8(at + 1) & kPcrAdjustFlag) ? 1 : 0;
    for (int k = 0; k < n; ++k)
      if (cfg.A.Programs[k].PcrPidOut == pid) cfg.A.Programs[k].PcrAdjust = adjust;
  }
}

}  // namespace

ParsedImage ParsePlayedBackImage(std::span<const uint8_t> image, MuxConfig& cfg, int& psiVersion) {
  ParsedImage result;
  const std::optional<PacketReader> header = PacketIn(image, kHeaderIndex);
  const bool headerFound = header && IsControl(*header, ControlType::Header);

  // The PAT fixes n and the section count that place every later table. Without a PAT, the layout
  // keeps n = 0 and one PAT section.
  const std::optional<PatContent> pat = ReadPat(PacketsFrom(image, kPatIndex));
  PsiLayout layout;
  if (pat) {
    const int n = static_cast<int>(pat->pmtPids.size());
    ResetProgramSlots(cfg, n);
    cfg.A.ProgramCount = static_cast<int16_t>(n);
    cfg.A.TransportStreamId = static_cast<int16_t>(pat->transportStreamId);
    psiVersion = pat->version;
    std::copy(pat->pmtPids.begin(), pat->pmtPids.end(), cfg.A.PmtPidOfProgram);
    // Example: 50 programs take 2 PAT sections and 8 SDT continuations, so the NIT is packet 13
    // and the first PMT is packet 23.
    layout = {n, pat->sections, SdtContinuationPackets(n)};
    result.patFound = true;
    result.programCount = n;
  } else if (headerFound) {
    // An image of ghost PIDs only: the device holds no programs, so neither does the record.
    cfg.A.ProgramCount = 0;
    cfg.A.TransportStreamId = 0;
  }
  const int n = layout.programs;

  // Without a PAT, the NIT is still looked for at packet 12, right after a single PAT section.
  if (const std::optional<std::string> name = ReadNetworkName(PacketsFrom(image, layout.NitIndex()))) {
    // The field is cleared first because the name is copied without a terminator. ReadNetworkName
    // keeps the name at least one byte shorter than the field, so a NUL remains.
    std::memset(cfg.A.NetworkName, 0, sizeof cfg.A.NetworkName);
    std::memcpy(cfg.A.NetworkName, name->data(), name->size());
    result.networkNameText = *name;
  }
  if (n > 0) {
    if (const auto services = ReadSdt(PacketsFrom(image, layout.SdtIndex()), n))
      std::copy(services->begin(), services->end(), cfg.A.Services);
    for (int k = 0; k < n; ++k) StorePmt(PacketsFrom(image, layout.PmtIndex(k)), cfg, k);
  }
  // Reading the header after the PAT lets it know n, so block A's pacing is stored only when there
  // are programs.
  if (headerFound) ReadHeader(*header, cfg, n);
  result.badMapPackets = ReadInputMaps(image, cfg);
  // The PCR list matches the PcrPidOut values that the PMTs have just stored.
  if (const std::optional<PacketReader> pcr = PacketIn(image, kPcrListIndex);
      pcr && IsControl(*pcr, ControlType::PcrList))
    ReadPcrList(*pcr, cfg, n);
  return result;
}

bool TableSectionsIntact(std::span<const uint8_t> image) {
  // The PAT's reader takes only sections that hold their CRC: every section is checked by then.
  const std::optional<PatContent> pat = ReadPat(PacketsFrom(image, kPatIndex));
  // With no readable PAT, the image passes only if it ends before the PAT's packet, as a
  // ghost-only image does.
  if (!pat) return !PacketIn(image, kPatIndex);
  const PsiLayout layout{static_cast<int>(pat->pmtPids.size()), pat->sections,
                         SdtContinuationPackets(static_cast<int>(pat->pmtPids.size()))};
  const auto packetHolds = [&](int index) {
    const std::optional<PacketReader> packet = PacketIn(image, index);
    return packet && SectionCrcHolds(packet->Bytes(0, kPacketSize));
  };
  if (!packetHolds(layout.NitIndex())) return false;
  // With no programs, the NIT is the last section to check.
  if (layout.programs == 0) return true;
  // The SDT can span several packets, so they are joined before its CRC is checked.
  const std::optional<std::vector<uint8_t>> sdt =
      JoinSdtPackets(PacketsFrom(image, layout.SdtIndex()), layout.sdtContinuations);
  if (!sdt || !SectionCrcHolds(*sdt)) return false;
  for (int k = 0; k < layout.programs; ++k)
    if (!packetHolds(layout.PmtIndex(k))) return false;
  return true;
}
