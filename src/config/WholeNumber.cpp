/*
 * Parses a whole decimal number with from_chars, keeping it only when every character is consumed
 * and it lies within the bounds.
 */
#include "config/WholeNumber.h"

#include <charconv>

std::optional<long> WholeNumber(std::string_view text, long lowest, long highest) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading minus but no plus or blanks, and a value too large for long gives
  // an error and so nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return std::nullopt;
  return value;
}
