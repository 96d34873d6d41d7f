// Check and diff of two full configurations: 100 programs and 352 ghost entries each.
// Run: <build>/bin/check_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "RecordBuilders.h"
#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"

namespace {

// 100 programs over the four inputs, each with video carrying the PCR, two audio streams and a
// subtitle stream, all on their own PIDs; 352 ghost entries after them.
std::unique_ptr<MuxConfig> FullConfig() {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Bench");
  cfg->A.TransportStreamId = 1;
  for (int k = 0; k < kMaxPrograms; ++k) {
    const auto pid = static_cast<int16_t>(0x100 + 8 * k);
    char name[kNameBytes + 1];
    std::snprintf(name, sizeof name, "Service%d", k);
    ProgramEntry& p =
        AddProgram(*cfg, static_cast<int16_t>(1 + k % kAsiInputs), pid, static_cast<uint16_t>(k + 1), name);
    p.PcrPidIn = p.PcrPidOut = p.VideoPidIn = p.VideoPidOut = static_cast<int16_t>(pid + 1);
    for (int j = 0; j < 2; ++j) p.Audio[j].PidIn = p.Audio[j].PidOut = static_cast<int16_t>(pid + 2 + j);
    p.Data[0].PidIn = p.Data[0].PidOut = static_cast<int16_t>(pid + 4);
    p.Data[0].SubtitleEnabled = 1;
    std::strcpy(p.Data[0].LanguageCode, "por");
  }
  for (int g = 0; g < kMaxGhostEntries; ++g)
    AddGhost(*cfg, static_cast<int16_t>(1 + g % kAsiInputs), static_cast<int16_t>(0x1000 + g),
             static_cast<int16_t>(0x1000 + g));
  return cfg;
}

// The same configuration with its programs and ghost entries in reverse order and a few fields changed.
std::unique_ptr<MuxConfig> ChangedConfig() {
  auto cfg = FullConfig();
  MuxBlockA& a = cfg->A;
  std::reverse(a.InputOfProgram, a.InputOfProgram + kMaxPrograms);
  std::reverse(a.PmtPidOfProgram, a.PmtPidOfProgram + kMaxPrograms);
  std::reverse(a.Services, a.Services + kMaxPrograms);
  std::reverse(a.Programs, a.Programs + kMaxPrograms);
  GhostPidTable& ghosts = cfg->B.GhostTable;
  std::reverse(ghosts.Input, ghosts.Input + kMaxGhostEntries);
  std::reverse(ghosts.PidIn, ghosts.PidIn + kMaxGhostEntries);
  std::reverse(ghosts.PidOut, ghosts.PidOut + kMaxGhostEntries);
  for (int k = 0; k < kMaxPrograms; k += 10) a.Programs[k].Audio[1].PidOut = static_cast<int16_t>(0x1800 + k);
  ghosts.PidOut[0] = 0x1FF0;
  return cfg;
}

void BM_Check100(benchmark::State& state) {
  const auto cfg = FullConfig();
  for (auto _ : state) benchmark::DoNotOptimize(CheckConfiguration(*cfg));
}
BENCHMARK(BM_Check100)->Unit(benchmark::kMicrosecond);

void BM_Diff100(benchmark::State& state) {
  const auto a = FullConfig();
  const auto b = ChangedConfig();
  const auto scope = state.range(0) == 0 ? DiffScope::Everything : DiffScope::WhatGetReadsBack;
  for (auto _ : state) benchmark::DoNotOptimize(DiffConfigurations(*a, *b, scope));
}
// Arg 0: everything, as `diff` compares two files. Arg 1: what Get reads back, as `verify` compares.
BENCHMARK(BM_Diff100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
