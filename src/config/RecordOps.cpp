/*
 * Edits and queries on the record's four per-program arrays in block A and on a ghost PID table.
 * Every loop stops at both the stored count and the array capacity, so a count above capacity
 * never indexes past the arrays. Removal rebuilds block A in a zeroed copy, while the PID count
 * sums streams across programs and ghost entries on one input.
 */
#include "config/RecordOps.h"

#include <cstring>

#include "config/Cp1252.h"

void RemoveProgram(MuxConfig& cfg, int16_t index, int16_t count) {
  MuxBlockA fresh{};
  // An index at or beyond count skips nothing: every slot is copied and the count still drops by one.
  int16_t d = 0;
  // Example: with programs 0..4 and index 2, slots 0, 1, 3 and 4 land in slots 0..3.
  for (int16_t s = 0; s < count && s < kMaxPrograms; ++s) {
    if (s == index) continue;
    fresh.InputOfProgram[d] = cfg.A.InputOfProgram[s];
    fresh.PmtPidOfProgram[d] = cfg.A.PmtPidOfProgram[s];
    fresh.Services[d] = cfg.A.Services[s];
    fresh.Programs[d] = cfg.A.Programs[s];
    ++d;
  }
  // The new count comes from the stored ProgramCount, not from the `count` argument.
  fresh.ProgramCount = static_cast<int16_t>(cfg.A.ProgramCount - 1);
  // Only these shared fields are carried over; any other field of block A keeps its zero from
  // `fresh`.
  fresh.TransportStreamId = cfg.A.TransportStreamId;
  std::memcpy(fresh.NetworkName, cfg.A.NetworkName, sizeof fresh.NetworkName);
  fresh.NetworkParams = cfg.A.NetworkParams;
  cfg.A = fresh;
}

int OutputPidsOnInput(const MuxConfig& cfg, const GhostPidTable& ghosts, int16_t input) {
  int n = 0;
  for (int i = 0; i < ghosts.Count && i < kMaxGhostEntries; ++i)
    if (ghosts.Input[i] == input) ++n;
  for (int k = 0; k < cfg.A.ProgramCount && k < kMaxPrograms; ++k) {
    if (cfg.A.InputOfProgram[k] != input) continue;
    const ProgramEntry& p = cfg.A.Programs[k];
    // A stream counts only when its output PID is below kNoPid; the comparison adds 1 or 0.
    for (const AudioStream& a : p.Audio) n += a.PidOut < kNoPid;
    for (const DataStream& d : p.Data) n += d.PidOut < kNoPid;
    n += p.VideoPidOut < kNoPid;
  }
  return n;
}

bool InputPidLimitReached(const MuxConfig& cfg, const GhostPidTable& ghosts, int16_t input) {
  // With neither programs nor ghost entries nothing is counted and the limit is never reported.
  if (ghosts.Count + cfg.A.ProgramCount <= 0) return false;
  return OutputPidsOnInput(cfg, ghosts, input) >= kMaxPidsPerInput;
}

bool InputPidLimitReached(const MuxConfig& cfg, int16_t input) {
  return InputPidLimitReached(cfg, cfg.B.GhostTable, input);
}

void ResetProgramSlots(MuxConfig& cfg, int n) {
  for (int k = 0; k < n && k < kMaxPrograms; ++k) {
    cfg.A.InputOfProgram[k] = 0;
    cfg.A.PmtPidOfProgram[k] = kNoPid;
    // A single blank stands for an empty name; ServiceNameOf trims it back to an empty view.
    std::strcpy(cfg.A.Services[k].ServiceName, " ");
    std::strcpy(cfg.A.Services[k].ProviderName, " ");
    ProgramEntry& p = cfg.A.Programs[k];
    p.PmtPid = p.PcrPidIn = p.PcrPidOut = p.VideoPidIn = p.VideoPidOut = kNoPid;
    for (AudioStream& a : p.Audio) a.PidIn = a.PidOut = kNoPid;
    for (DataStream& d : p.Data) d.PidIn = d.PidOut = kNoPid;
  }
}

// The view points into `cfg`, so it is valid only while the record is unchanged.
std::string_view ServiceNameOf(const MuxConfig& cfg, int k) {
  const ServiceEntry& service = cfg.A.Services[k];
  return TrimBlanks(FieldText(service.ServiceName, sizeof service.ServiceName));
}
