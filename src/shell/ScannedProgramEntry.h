#pragma once
// A service found in a capture, as the program editor would take it: the texts of its PID fields, its
// choices, the types and subtitle fields of its data streams, and what of it the editor's slots (one
// video, four audio, two data) cannot hold. Plain functions over the scan's records.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "editors/ProgramCommitRules.h"
#include "editors/SubtitleRules.h"
#include "scan/Proposal.h"
#include "scan/ScanReport.h"

struct ServiceKey {
  int input = 0;
  uint16_t serviceId = 0;
  auto operator<=>(const ServiceKey&) const = default;
};

// Each input PID of a chosen service (its PMT, PCR and streams) to the PID it leaves the device on.
using OutputPids = std::map<ServiceKey, std::map<int, int>>;

// The output PIDs of the chosen services added to `record`. Every PID leaves on its input number for
// now; the proposal's choice (free and legal PIDs, moved by its rule) replaces this.
OutputPids ChooseOutputPids(const ScanReport& scan, const std::vector<ServiceChoice>& chosen, const MuxConfig& record);

// Why the editor cannot carry the service at all ("scrambled", "no PMT found", "no PCR"); empty
// when it can.
std::string WhyNotAddable(const ScannedService& service);

struct ScannedProgramEntry {
  ProgramEntryTexts texts;      // decimal PIDs
  ProgramEntryChoices choices;  // networkName empty: the main window's field gives it
  std::array<int16_t, kDataStreams> dataTypes{};
  std::array<SubtitleChoice, kDataStreams> subtitles{};
  std::vector<std::string> leftOut;  // one line per stream the slots cannot hold
};

// The service as the editor's entry, its streams in PMT order taking the slots of their kind; a
// PID missing from `outputPids` leaves on its input number.
ScannedProgramEntry EntryOf(int input, const ScannedService& service, const std::map<int, int>& outputPids);

// After WriteProgram, which leaves them: the data streams' types and subtitle fields, stored as the
// subtitle dialog stores them (a slot without subtitles only loses its SubtitleEnabled).
void StoreDataStreams(ProgramEntry& program, const ScannedProgramEntry& entry);

// The service's name as the record holds it: Windows-1252 bytes ('?' for what it cannot hold), at
// most a name field's bytes, trimmed; "SID n" when the SDT gives none.
std::string EntryName(const ScannedService& service);

// The streams for people: "H.264 video, 2 audio (por, eng), subtitles".
std::string StreamsSummary(const ScannedService& service);
