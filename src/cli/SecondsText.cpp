#include "cli/SecondsText.h"

#include <charconv>
#include <cmath>

#include "ts/TsFields.h"

std::optional<int64_t> SecondsAsTicks(const std::string& text) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0) || seconds > 1e6) return std::nullopt;
  return static_cast<int64_t>(std::llround(seconds * static_cast<double>(kPcrClockHz)));
}
