/*
 * Parses a whole decimal bit/s rate, refusing trailing characters and any value outside the
 * accepted range.
 */
#include "preview/InputRate.h"

#include <charconv>

std::optional<int64_t> InputRateFromText(std::string_view text) {
  int64_t rate = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (ec != std::errc() || end != text.data() + text.size() || rate < kLowestInputRate || rate > kHighestInputRate)
    return std::nullopt;
  return rate;
}
