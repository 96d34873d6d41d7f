#pragma once
// What the benchmarks that compare qrmux with another tool share: a child process run on one core,
// its time and peak memory as the kernel counted them.

#include <string>
#include <vector>

struct ChildRun {
  bool ok = false;  // it ran and exited 0
  int exitCode = -1;  // -1 when it did not run or ended by a signal
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long peakRssKb = 0;
};

// Runs `argv` on one core (the caller's too, from then on) and waits for it; its own time and peak
// memory come from wait4. With `quiet` its standard output goes to /dev/null.
ChildRun RunOnOneCore(const std::vector<std::string>& argv, bool quiet = false);
