#pragma once
// What the on-air check found: the findings against the configuration, the ETSI TR 101 290
// priority 1 and 2 indicators with their counts and times, and the measured rates.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/ConfigurationCheck.h"

// ETSI TR 101 290 priority 1 (first row) and priority 2 indicators, in the document's order.
enum class Indicator {
  TsSyncLoss, SyncByte, Pat, Continuity, Pmt, Pid,
  Transport, Crc, PcrRepetition, PcrDiscontinuity, PcrAccuracy, Pts,
};
inline constexpr int kIndicatorCount = static_cast<int>(Indicator::Pts) + 1;

struct IndicatorInfo {
  std::string_view number;  // "1.4"
  std::string_view name;    // "Continuity_count_error", as the document names it
  std::string_view code;    // the finding's code: "continuity-count"
};
const IndicatorInfo& InfoOf(Indicator indicator);

// How often an indicator fired, and when first and last (stream time, 27 MHz ticks).
struct IndicatorTally {
  int64_t count = 0;
  int64_t firstTicks = 0;
  int64_t lastTicks = 0;
  void Add(int64_t ticks) {
    if (count++ == 0) firstTicks = ticks;
    lastTicks = ticks;
  }
  void Merge(const IndicatorTally& other);
};

// One PID on air: what it is, how many packets, its measured rate.
struct PidOnAir {
  int pid = 0;
  std::string what;  // "program 1 \"BBC\" video", "PAT", "null packets", "not configured"
  int64_t packets = 0;
  double bitRate = 0;
};

struct OnAirReport {
  int64_t ticks = 0;    // stream time covered
  int64_t packets = 0;  // packets read
  int64_t skippedBytes = 0;
  int64_t configuredRate = 0;               // the pacing's effective rate
  std::optional<double> measuredRate;       // from the PCRs, when two of one PID were seen
  double rateTolerance = 0;                 // bit/s either side of the configured rate
  double worstPcrOffsetNs = 0;              // of every PCR judged
  std::array<IndicatorTally, kIndicatorCount> indicators{};
  std::vector<Finding> findings;            // errors first
  std::vector<std::string> matches;         // what was found as configured, for people
  std::vector<PidOnAir> pids;               // by PID
  bool interim = false;                     // a report during the run, not its summary

  double Seconds() const;
  bool Clean() const { return !HasError(findings); }
};

// "12.345 s"
std::string SecondsText(int64_t ticks);
