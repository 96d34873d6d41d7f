/*
 * Parses seconds with std::from_chars, which must use up the whole text, and turns them into 27
 * MHz ticks rounded to the nearest: "0.5" gives 13500000.
 */
#include "cli/SecondsText.h"

#include <charconv>
#include <cmath>

#include "ts/TsFields.h"

namespace {

constexpr double kShortestSeconds = 0.001;
constexpr double kLongestSeconds = 1e6;

std::optional<double> SecondsOf(const std::string& text) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seconds;
}

}  // namespace

std::optional<int64_t> SecondsAsTicks(const std::string& text) {
  const std::optional<double> seconds = SecondsOf(text);
  // Written so that NaN fails both comparisons.
  if (!seconds || !(*seconds >= kShortestSeconds && *seconds <= kLongestSeconds)) return std::nullopt;
  return std::llround(*seconds * static_cast<double>(kPcrClockHz));
}

std::optional<int64_t> SecondsOrZeroAsTicks(const std::string& text) {
  // Zero is let through only here, so options that have no meaning for 0 keep the 0.001 s lower
  // bound.
  if (const std::optional<double> seconds = SecondsOf(text); seconds && *seconds == 0) return 0;
  return SecondsAsTicks(text);
}

std::string SecondsWanted(std::string_view option, std::string_view zeroMeans) {
  std::string wanted = std::string(option) + " takes a number of seconds from 0.001 to 1000000";
  if (!zeroMeans.empty()) wanted += ", or 0 for " + std::string(zeroMeans);
  return wanted;
}
