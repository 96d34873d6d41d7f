/*
 * Gives each TR 101 290 indicator its number, its name and its finding code, and merges and prints
 * the tallies and times that an on-air report holds.
 */
#include "onair/OnAirReport.h"

#include <algorithm>
#include <cstdio>

#include "ts/TsFields.h"

// The table is indexed by the enum's value, so its rows must stay in the same order as Indicator.
const IndicatorInfo& InfoOf(Indicator indicator) {
  static const IndicatorInfo kInfo[kIndicatorCount] = {
      {"1.1", "TS_sync_loss", "ts-sync-loss"},
      {"1.2", "Sync_byte_error", "sync-byte"},
      {"1.3", "PAT_error", "pat"},
      {"1.4", "Continuity_count_error", "continuity-count"},
      {"1.5", "PMT_error", "pmt"},
      {"1.6", "PID_error", "pid"},
      {"2.1", "Transport_error", "transport"},
      {"2.2", "CRC_error", "crc"},
      {"2.3a", "PCR_repetition_error", "pcr-repetition"},
      {"2.3b", "PCR_discontinuity_indicator_error", "pcr-discontinuity"},
      {"2.4", "PCR_accuracy_error", "pcr-accuracy"},
      {"2.5", "PTS_error", "pts"},
  };
  return kInfo[static_cast<int>(indicator)];
}

// A tally with no counts adds nothing, and an empty tally takes the other's times whole. For
// example, {2, first 100, last 500} merged with {1, 50, 50} gives {3, 50, 500}.
void IndicatorTally::Merge(const IndicatorTally& other) {
  if (other.count == 0) return;
  firstTicks = count == 0 ? other.firstTicks : std::min(firstTicks, other.firstTicks);
  lastTicks = count == 0 ? other.lastTicks : std::max(lastTicks, other.lastTicks);
  count += other.count;
}

double OnAirReport::Seconds() const { return static_cast<double>(ticks) / kPcrClockHz; }

// The value is shown to three decimals, so 40,500,000 ticks at 27 MHz shows as "1.500 s".
std::string SecondsText(int64_t ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(ticks) / kPcrClockHz);
  return text;
}
