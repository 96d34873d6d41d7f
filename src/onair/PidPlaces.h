#pragma once
// What each output PID is in a configuration, as the on-air check's findings name it: the programs'
// streams and PMTs, the ghost entries, the tables the device makes and the null packets.

#include <map>
#include <string>
#include <vector>

#include "check/ProgramRef.h"
#include "config/MuxConfig.h"

struct PidPlace {
  std::string label;  // program 1 "BBC" video and PCR (PID 101); ghost entry 2 (PID 200); PAT (PID 0)
  std::vector<ProgramRef> programs;
  std::vector<int> ghostEntries;  // 1-based
  bool configured = false;        // the configuration sends it, or the device makes it
};

class PidPlaces {
 public:
  explicit PidPlaces(const MuxConfig& cfg);
  // A PID the configuration does not send is "PID N", not configured.
  PidPlace Of(int pid) const;
  // The PIDs the configuration's programs and ghost entries send, PMTs aside, in program order and
  // then the ghost entries', each once.
  const std::vector<int>& streamPids() const { return streamPids_; }

 private:
  std::map<int, PidPlace> places_;
  std::vector<int> streamPids_;
};
