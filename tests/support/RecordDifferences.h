#pragma once
// Two records' differences, a line each, for a test to expect "" or to print what went astray.

#include <string>

#include "check/ConfigurationDiff.h"

inline std::string Differences(const MuxConfig& a, const MuxConfig& b) {
  std::string lines;
  for (const Difference& d : DiffConfigurations(a, b, DiffScope::Everything)) lines += d.line + "\n";
  return lines;
}
