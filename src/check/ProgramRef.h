#pragma once
// How findings and differences name a program: its number and service name as `qrmux show` prints
// them, so an operator finds it in the listing.

#include <string>

#include "config/MuxConfig.h"

struct ProgramRef {
  int number = 0;    // 1-based slot number
  std::string name;  // service name, UTF-8
  bool operator==(const ProgramRef&) const = default;
};

// Program `k` (0-based slot) of `cfg`.
ProgramRef ProgramRefOf(const MuxConfig& cfg, int k);

// program 2 "ITV"
std::string ProgramLabel(const ProgramRef& program);
