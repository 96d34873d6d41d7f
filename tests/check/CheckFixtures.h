#pragma once
// The small configuration the check and diff tests start from, and its parts by name.

#include <memory>

#include "RecordBuilders.h"
#include "config/MuxConfig.h"

// Program 1 "BBC" on input 1: PMT 256, service ID 1, PCR and video 101 -> 257, audio 1 102 -> 258.
// Program 2 "ITV" on input 2: PMT 512, service ID 2, PCR and video 101 -> 513, audio 1 102 -> 514.
// Ghost entry 1 passes input 3's EIT through on 18. Nothing in it is a finding.
inline std::unique_ptr<MuxConfig> TwoPrograms() {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Example");
  cfg->A.TransportStreamId = 1;
  ProgramEntry& bbc = AddProgram(*cfg, 1, 256, 1, "BBC");
  bbc.PcrPidIn = bbc.VideoPidIn = 101;
  bbc.PcrPidOut = bbc.VideoPidOut = 257;
  bbc.Audio[0].PidIn = 102;
  bbc.Audio[0].PidOut = 258;
  ProgramEntry& itv = AddProgram(*cfg, 2, 512, 2, "ITV");
  itv.PcrPidIn = itv.VideoPidIn = 101;
  itv.PcrPidOut = itv.VideoPidOut = 513;
  itv.Audio[0].PidIn = 102;
  itv.Audio[0].PidOut = 514;
  AddGhost(*cfg, 3, 18, 18);
  return cfg;
}

inline ProgramEntry& Bbc(MuxConfig& cfg) { return cfg.A.Programs[0]; }
inline ProgramEntry& Itv(MuxConfig& cfg) { return cfg.A.Programs[1]; }

// Sets both copies the record keeps of a program's PMT PID.
inline void SetPmtPid(MuxConfig& cfg, int k, int16_t pid) { cfg.A.PmtPidOfProgram[k] = cfg.A.Programs[k].PmtPid = pid; }
// Sets both copies the record keeps of a program's service ID.
inline void SetServiceId(MuxConfig& cfg, int k, uint16_t id) {
  cfg.A.Services[k].ServiceId = cfg.A.Programs[k].ServiceId = id;
}
