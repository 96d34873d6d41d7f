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
  int input = 0;           // 0 with service ID 0 when the note is about the record as a whole
  uint16_t serviceId = 0;  // 0 when the note is about the input or the record as a whole
  std::string name;        // the service's name as the scan found it (UTF-8), empty when none
  std::string text;        // for people, one line
};

// "input 2 service 1234 "News": why", "input 2: why" or "why".
std::string NoteLine(const ProposalNote& note);

struct Proposal {
  MuxConfig record;                    // the base record with the chosen services added
  std::vector<ProposalNote> leftOut;   // services or streams not carried, with why
  std::vector<ProposalNote> changed;   // PIDs moved, service IDs changed, names cut or converted
  std::optional<int64_t> rateChosen;   // the rate --bit-rate auto proposed
};

// Where moved PIDs and service IDs start: the lowest a program may leave on without a warning, and
// the lowest service ID the PAT does not keep for the NIT.
inline constexpr int kLowestProposedPid = 32;
inline constexpr int kLowestProposedServiceId = 1;
// The auto rate: the chosen PIDs' peaks and the tables, this much more, rounded up to the step.
inline constexpr int kAutoRateMarginPercent = 5;
inline constexpr int64_t kAutoRateStep = 100'000;

// True when the scan found the service on that input.
bool ScanHasService(const ScanReport& scan, const ServiceChoice& choice);
// The pacing mode of the proposal: Pack with --pack, otherwise the base's (Byte for an empty base).
bool ProposalByteMode(const ProposalOptions& options, const MuxConfig& base);

// Adds the chosen services of `scan` to `base` (an empty record, or the file given with --into, whose
// programs and ghost entries stay exactly as they are). A given bit rate must be one the bit-rate
// field accepts in the mode ProposalByteMode says.
Proposal Propose(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base);
