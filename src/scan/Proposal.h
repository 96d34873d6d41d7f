#pragma once
// A configuration proposed from a scan: the chosen services as programs of the record, each stream
// given the settings the program editor gives it, output PIDs and service IDs kept where that is
// free and legal and otherwise moved by one stated rule, and the output rate chosen or kept. What
// does not fit is left out and listed, never dropped silently.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "editors/ProgramCommitRules.h"
#include "editors/SubtitleRules.h"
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

// A data stream's type code and, for subtitles and teletext, what the subtitle dialog stores.
struct DataStreamSetting {
  int16_t type = 0;
  std::optional<SubtitleChoice> subtitle;
};

// A chosen service as the program editor's Ok takes it: its texts and choices with the numbers and
// name the proposal gave it (PIDs in hexadecimal), and its data streams' settings.
struct ProposedProgram {
  ServiceChoice service;
  ProgramEntryTexts texts;
  ProgramEntryChoices choices;  // networkName empty: the record's is given at the commit
  std::array<DataStreamSetting, kDataStreams> data{};
};

struct ProposedPrograms {
  std::vector<ProposedProgram> programs;  // in input order, then PAT order
  std::vector<ProposalNote> leftOut;
  std::vector<ProposalNote> changed;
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

// The chosen services of `scan` as the program editor would take them into `base`, each with the
// numbers and name it gets there; nothing is written.
ProposedPrograms PlanPrograms(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base);

// After WriteProgram of `proposed` (which leaves them): its data streams' types and subtitle fields,
// stored as the subtitle dialog stores them.
void StoreDataStreams(ProgramEntry& program, const ProposedProgram& proposed);

// Adds the chosen services of `scan` to `base` (an empty record, or the file given with --into, whose
// programs and ghost entries stay exactly as they are). A given bit rate must be one the bit-rate
// field accepts in the mode ProposalByteMode says.
Proposal Propose(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base);
