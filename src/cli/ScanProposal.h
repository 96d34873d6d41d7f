#pragma once
// The part of `qrmux scan` that turns what was found into a draft configuration: its options
// (--propose, -o, --into, --service, --bit-rate, --pack) and the writing of the draft.

#include <iosfwd>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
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
// Reads the record the draft starts from, the one --into names (an empty record when none is), and
// checks --bit-rate against its mode: before any capture is scanned, so a wrong file costs no scan.
// Returns the exit code: 0 when `base` holds it, else 2 after saying why (the file cannot be read or
// is no record, or the base's mode refuses the rate).
int ReadProposalBase(const ProposeArguments& arguments, MuxConfig& base);
// Proposes from `scan` into `base` and writes the draft; what was left out or changed goes to
// `report`, one line each ("left out: input 1 service 5 "News": scrambled ..."), which must be
// standard error when the draft goes to standard output. Returns the exit code: 2 for a --service the
// scan did not find, 1 when no service could be proposed or the draft not written.
int RunProposal(const ScanReport& scan, const ProposeArguments& arguments, const MuxConfig& base,
                std::ostream& report);
