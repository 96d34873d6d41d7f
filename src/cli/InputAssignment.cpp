/*
 * Splits "N=VALUE" at the first '=' and accepts N only as a whole number from 1 to kAsiInputs, so
 * "2=cap.ts" gives {2, "cap.ts"}.
 */
#include "cli/InputAssignment.h"

#include "config/MuxConfig.h"
#include "config/WholeNumber.h"

std::string InputNumbers() { return "with N from 1 to " + std::to_string(kAsiInputs); }

std::optional<std::pair<int, std::string>> InputAssignment(const std::string& text) {
  const auto equals = text.find('=');
  // "3" (no '=') and "3=" (nothing after it) are both refused before the number is read.
  if (equals == std::string::npos || equals + 1 >= text.size()) return std::nullopt;
  const auto input = WholeNumber(text.substr(0, equals), 1, kAsiInputs);
  if (!input) return std::nullopt;
  return std::pair{static_cast<int>(*input), text.substr(equals + 1)};
}
