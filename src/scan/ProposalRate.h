#pragma once
// The output rate `--bit-rate auto` proposes: what the configuration sends, measured on the scan,
// plus the tables the device makes, plus a margin, as the smallest rate whose pacing carries it.

#include <cstdint>
#include <map>
#include <vector>

#include "config/MuxConfig.h"
#include "scan/ScanReport.h"

struct RateNeed {
  int64_t streams = 0;  // the peak 1-second rates of every (input, PID) the input maps take, each once
  int64_t tables = 0;   // the PAT, PMTs, SDT and NIT at the rates the device repeats them
  // By input: mapped PIDs the scan has no rate for (the input not scanned, or its capture not timed).
  std::map<int, std::vector<int>> unmeasured;
};

// The tables of a configuration of `programs` programs, in bit/s (rounded up): the PAT and each PMT
// ten times a second, the SDT once, the NIT every five seconds; nothing without programs.
int64_t TableRate(int programs);

RateNeed RateNeeded(const MuxConfig& cfg, const ScanReport& scan);

struct AutoRate {
  int64_t rate = 0;    // the rate to store
  int64_t wanted = 0;  // the need with the margin
  bool enough = true;  // false: even the highest rate carries less than wanted
};

// The smallest multiple of kAutoRateStep that the mode accepts and whose pacing carries `need`
// with kAutoRateMarginPercent more; the highest rate when none does.
AutoRate ChooseAutoRate(int64_t need, bool byteMode);
