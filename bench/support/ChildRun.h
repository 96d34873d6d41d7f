#pragma once
// A program run by a benchmark as a process of its own on one core, with its time and peak memory
// as the kernel counts them.

#include <string>
#include <vector>

struct ChildRun {
  bool ok = false;  // it ran and exited 0
  int exitCode = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long peakRssKb = 0;
};

// Runs `argv` (found on the PATH) pinned to one core and waits for it; with `quiet` its standard
// output goes to /dev/null.
ChildRun RunOnOneCore(const std::vector<std::string>& argv, bool quiet = false);
