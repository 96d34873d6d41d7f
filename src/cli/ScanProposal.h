#pragma once
// The part of `qrmux scan` that turns what was found into a draft configuration: its options
// (--propose, -o, --into, --service, --bit-rate, --pack) and the writing of the draft.

#include <iosfwd>
#include <string>
#include <vector>

#include "scan/ScanReport.h"

class CommandLine;

struct ProposeArguments {
  bool propose = false;
  std::string output;                 // -o DRAFT.json
  std::string into;                   // --into EXISTING.MUX
  std::vector<std::string> services;  // --service N:SID, each as given
  std::string bitRate;                // --bit-rate BITS or "auto"; empty keeps the record's
  bool pack = false;
};

// Declares the proposal's options on the scan's command line, bound to `arguments`.
void DeclareProposeOptions(CommandLine& line, ProposeArguments& arguments);
// Why the options cannot be run together (e.g. -o without --propose), or empty; checked before
// any capture is read.
std::string ProposeUsageProblem(const ProposeArguments& arguments);
// Proposes from `scan` and writes the draft; what was left out or changed goes to `report`, one line
// each ("left out: input 1 service 5 "News": scrambled ..."), which must be standard error when the
// draft goes to standard output. Reads --into itself. Returns the exit code: 2 for a --service the
// scan did not find or a --bit-rate the base's mode refuses, 1 when no service could be proposed or
// the draft not written.
int RunProposal(const ScanReport& scan, const ProposeArguments& arguments, std::ostream& report);
