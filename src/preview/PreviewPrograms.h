#pragma once
// What a preview's summary says of each program: its name, service, output PIDs
// and PCR, with the rates the preview measured on them. Shared by the command
// line and the window.

#include <cstdint>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "preview/PreviewMux.h"

struct ProgramSummary {
  std::string name;
  int serviceId = 0;
  int input = 0;
  int pmtPid = -1;
  std::vector<int> pids;  // output PIDs, PMT first
  int pcrPid = -1;
  bool pcrAdjusted = false;
};

std::vector<ProgramSummary> ProgramsOf(const MuxConfig &cfg);

// Packets the output carried on `pid` (tables included).
int64_t PacketsOf(const PreviewReport &report, int pid);
// Packets of the inputs' content: neither tables nor null packets.
int64_t PayloadPackets(const PreviewReport &report);
// The PCR accuracy measured on the program's PCR PID; count 0 when none was
// seen.
PcrAccuracy PcrAccuracyOf(const PreviewReport &report, const ProgramSummary &program);
// Packets of the program's streams, its PMT left out (it counts with the
// tables).
int64_t StreamPacketsOf(const PreviewReport &report, const ProgramSummary &program);
