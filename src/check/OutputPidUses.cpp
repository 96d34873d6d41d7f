/*
 * Builds the list of output PID uses by walking each stored program's stream slots in a fixed
 * order and then the ghost table. It also answers two questions about a use: whether two uses
 * share a source, and how a use is named within its program or table.
 */
#include "check/OutputPidUses.h"

#include <iterator>

#include "image/ImageLayout.h"

bool SameSource(const OutputPidUse& a, const OutputPidUse& b) {
  // A PMT matches only another PMT of the same slot, so a PMT's placeholder input 0 and pidIn
  // kNoPid never pair it with a stream.
  if (a.IsPmt() || b.IsPmt()) return a.IsPmt() && b.IsPmt() && a.slot == b.slot;
  return a.input == b.input && a.pidIn == b.pidIn;
}

std::vector<OutputPidUse> OutputPidUses(const MuxConfig& cfg) {
  std::vector<OutputPidUse> uses;
  const int programs = StoredProgramCount(cfg);
  const int ghosts = StoredGhostCount(cfg);
  // Nine per program covers video, PCR, audio 1..4, data 1..2 and the PMT; this is only a capacity
  // hint.
  uses.reserve(static_cast<std::size_t>(programs * 9 + ghosts));
  for (int k = 0; k < programs; ++k) {
    const int16_t input = cfg.A.InputOfProgram[k];
    const ProgramEntry& p = cfg.A.Programs[k];
    // Every stream records its program's input. A slot whose output PID is kNoPid sends nothing
    // out and is skipped.
    auto stream = [&](UseKind kind, int index, int16_t in, int16_t out) {
      if (out != kNoPid) uses.push_back({kind, k, index, out, input, in});
    };
    stream(UseKind::Video, 0, p.VideoPidIn, p.VideoPidOut);
    stream(UseKind::Pcr, 0, p.PcrPidIn, p.PcrPidOut);
    for (int j = 0; j < static_cast<int>(std::size(p.Audio)); ++j)
      stream(UseKind::Audio, j, p.Audio[j].PidIn, p.Audio[j].PidOut);
    for (int j = 0; j < static_cast<int>(std::size(p.Data)); ++j)
      stream(UseKind::Data, j, p.Data[j].PidIn, p.Data[j].PidOut);
    uses.push_back({UseKind::Pmt, k, 0, cfg.A.PmtPidOfProgram[k], 0, kNoPid});
  }
  const GhostPidTable& table = cfg.B.GhostTable;
  for (int g = 0; g < ghosts; ++g)
    uses.push_back({UseKind::Ghost, g, 0, table.PidOut[g], table.Input[g], table.PidIn[g]});
  return uses;
}

std::string UsePlace(const OutputPidUse& use) {
  switch (use.kind) {
    case UseKind::Pcr: return "PCR";
    case UseKind::Video: return "video";
    // The stream index is 0-based, so stream 1 prints "audio 2".
    case UseKind::Audio: return "audio " + std::to_string(use.stream + 1);
    case UseKind::Data: return "data " + std::to_string(use.stream + 1);
    case UseKind::Pmt: return "PMT";
    case UseKind::Ghost: break;
  }
  // Only ghosts reach this line; the slot is 0-based, so slot 2 prints "ghost entry 3".
  return "ghost entry " + std::to_string(use.slot + 1);
}
