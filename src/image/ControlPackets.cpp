/*
 * Assembles the device's control packets from the configuration: the header with the image size
 * and pacing, one PID map per input, a spare map and the PCR list packet. Map and PCR contents are
 * first gathered as plain vectors and then written by ByteWriter at fixed offsets. Entries beyond
 * a packet's capacity are not written.
 */
#include "image/ControlPackets.h"

#include <algorithm>

#include "image/ByteWriter.h"
#include "image/ImageLayout.h"

std::vector<MapEntry> ProgramMapEntries(const ProgramEntry& program) {
  std::vector<MapEntry> entries;
  auto add = [&entries](int16_t in, int16_t out) {
    // Streams without an output PID are left out, so a program can add fewer entries than it has
    // streams.
    if (out != kNoPid) entries.push_back({in, out});
  };
  add(program.PcrPidIn, program.PcrPidOut);
  add(program.VideoPidIn, program.VideoPidOut);
  for (const AudioStream& a : program.Audio) add(a.PidIn, a.PidOut);
  for (const DataStream& d : program.Data) add(d.PidIn, d.PidOut);
  return entries;
}

std::vector<MapEntry> InputMapEntries(const MuxConfig& cfg, int inputIndex) {
  // Map packets number inputs from 0 while the record numbers them from 1, so index 2 selects
  // input 3.
  const int input = inputIndex + 1;
  std::vector<MapEntry> entries;
  for (int k = 0; k < StoredProgramCount(cfg); ++k) {
    if (cfg.A.InputOfProgram[k] != input) continue;
    const std::vector<MapEntry> program = ProgramMapEntries(cfg.A.Programs[k]);
    entries.insert(entries.end(), program.begin(), program.end());
  }
  const GhostPidTable& ghosts = cfg.B.GhostTable;
  for (int g = 0; g < StoredGhostCount(cfg); ++g)
    if (ghosts.Input[g] == input) entries.push_back({ghosts.PidIn[g], ghosts.PidOut[g]});
  return entries;
}

std::vector<PcrListEntry> ProgramsWithPcr(const MuxConfig& cfg) {
  std::vector<PcrListEntry> list;
  for (int k = 0; k < StoredProgramCount(cfg); ++k) {
    const ProgramEntry& p = cfg.A.Programs[k];
    // Any non-zero PcrAdjust counts as adjusted.
    if (p.PcrPidOut != kNoPid) list.push_back({p.PcrPidOut, p.PcrAdjust != 0});
  }
  return list;
}

std::vector<int16_t> AdjustedPcrPids(const MuxConfig& cfg) {
  std::vector<int16_t> pids;
  for (const PcrListEntry& entry : ProgramsWithPcr(cfg))
    if (entry.adjust) pids.push_back(entry.pid);
  return pids;
}

DevicePacket BuildHeaderPacket(uint16_t imageSize, const Pacing& pacing) {
  DevicePacket packet = ControlPacket(ControlType::Header);
  ByteWriter w(packet, kHeaderSizeOffset);
  w.U16Le(imageSize);
  w.U8(kHeaderFormat);
  // ByteGap sits in the single byte between the first packet gap and the other nine.
  w.U16Le(pacing.PacketGap[0]);
  // ByteGap gets a single byte, so only its low byte is kept.
  w.U8(static_cast<uint8_t>(pacing.ByteGap & 0xFF));
  for (int i = 1; i < kPacingCycle; ++i) w.U16Le(pacing.PacketGap[i]);
  return packet;
}

DevicePacket BuildInputMapPacket(const MuxConfig& cfg, int inputIndex) {
  DevicePacket packet = ControlPacket(ControlType::InputMap);
  packet[kMapInputIndexOffset] = static_cast<uint8_t>(inputIndex);
  ByteWriter w(packet, kMapEntriesOffset);
  // Every slot is first set to the kNoPid pair, so a short list ends in empty slots. The parser
  // stops reading a map at the first kNoPid output.
  for (int e = 0; e < kMapEntriesPerPacket; ++e) {
    w.ControlPid(kNoPid);
    w.ControlPid(kNoPid);
  }
  const std::vector<MapEntry> entries = InputMapEntries(cfg, inputIndex);
  w.Seek(kMapEntriesOffset);
  // Entries beyond the 44 slots are dropped.
  for (std::size_t e = 0; e < entries.size() && e < kMapEntriesPerPacket; ++e) {
    w.ControlPid(entries[e].pidIn);
    w.ControlPid(entries[e].pidOut);
  }
  return packet;
}

DevicePacket BuildSpareMapPacket() {
  DevicePacket packet = ControlPacket(ControlType::InputMap);
  // Apart from its type and index byte, the spare map stays all zero rather than being filled with
  // kNoPid.
  packet[kMapInputIndexOffset] = kSpareMapInputIndex;
  return packet;
}

DevicePacket BuildPcrPacket(const MuxConfig& cfg) {
  DevicePacket packet = ControlPacket(ControlType::PcrList);
  ByteWriter a(packet, kPcrListAOffset);
  // List A is padded with kNoPid. List B is not padded, so its unused slots stay zero.
  for (int e = 0; e < kPcrListACapacity; ++e) a.ControlPid(kNoPid);
  const std::vector<int16_t> listA = AdjustedPcrPids(cfg);
  a.Seek(kPcrListAOffset);
  for (std::size_t e = 0; e < listA.size() && e < kPcrListACapacity; ++e) a.ControlPid(listA[e]);

  const std::vector<PcrListEntry> listB = ProgramsWithPcr(cfg);
  ByteWriter b(packet, kPcrListBOffset);
  for (std::size_t e = 0; e < listB.size() && e < kPcrListBCapacity; ++e)
    b.ControlPid(listB[e].pid, listB[e].adjust ? kPcrAdjustFlag : 0);
  return packet;
}
