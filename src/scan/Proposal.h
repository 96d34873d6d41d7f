#pragma once
// A configuration proposed from a scan: the chosen services as programs of the record, each stream
// given the settings the program editor gives it, output PIDs and service IDs kept where that is
// free and legal and otherwise moved by one stated rule, and the output rate chosen or kept. What
// does not fit is left out and listed, never dropped silently.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "scan/ScanReport.h"

struct ServiceChoice {
  int input = 0;  // 1..4
  uint16_t serviceId = 0;
};

struct ProposalOptions {
  std::vector<ServiceChoice> services;  // empty: every service found
  std::optional<int64_t> bitRate;       // the output rate to set; nothing keeps the record's
  bool autoRate = false;                // propose the smallest rate that carries the chosen PIDs
  bool pack = false;
};

// Something of the scan that the proposal does not carry, or carries otherwise than found.
struct ProposalNote {
  int input = 0;
  uint16_t serviceId = 0;  // 0 when the note is about the input or the record as a whole
  std::string text;        // for people, one line
};

struct Proposal {
  MuxConfig record;                    // the base record with the chosen services added
  std::vector<ProposalNote> leftOut;   // services or streams not carried, with why
  std::vector<ProposalNote> changed;   // PIDs moved, service IDs changed, names cut or converted
  std::optional<int64_t> rateChosen;   // the rate --bit-rate auto proposed
};

// Adds the chosen services of `scan` to `base` (an empty record, or the file given with --into, whose
// programs and ghost entries stay exactly as they are).
Proposal Propose(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base);
