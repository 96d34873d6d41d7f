#pragma once
// What a scan of the input captures found: per input, its services as the PAT, PMTs and SDT announce
// them, the PIDs no PMT announces, and the rate of every PID measured on the capture's own clock.
// The scan fills it; the printer, the JSON writer and the proposal read it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ts/PsiTables.h"

// What a stream carries, as an operator sorts them (the record's own kinds are config/StreamTypes.h's).
enum class ComponentKind { Video, Audio, Subtitle, Teletext, Data };

// Rates in bit/s: the mean over the part of the capture read, and the highest over any one second
// of it (the mean when the part read is shorter than a second). For a PID, also the least rate that
// sends its packets, on their own, each within the preview's longest wait of its arrival: above the
// peak where they come in bursts that a second's mean smooths away (0 for a service).
struct MeasuredRate {
  int64_t mean = 0;
  int64_t peak = 0;
  int64_t carried = 0;
};

struct ScannedStream {
  int pid = 0;
  uint8_t streamType = 0;
  ComponentKind kind = ComponentKind::Data;
  std::string language;                  // the first language announced, empty when none
  std::optional<uint8_t> subtitlingType;  // DVB subtitles: the first subtitling_type announced
  bool scrambled = false;                 // a CA descriptor on the stream
  std::vector<Descriptor> descriptors;
  MeasuredRate rate;
};

struct ScannedService {
  uint16_t serviceId = 0;
  std::string name, provider;  // UTF-8, as a receiver shows the SDT's bytes; empty when the SDT has none
  std::vector<uint8_t> nameBytes, providerBytes;
  bool inSdt = false;
  int pmtPid = 0;
  int pcrPid = 0;
  bool pmtFound = false;  // the PAT announced the program but no whole PMT came
  bool scrambled = false;  // a CA descriptor in the PMT, or free_CA_mode in the SDT
  std::vector<ScannedStream> streams;
  MeasuredRate rate;  // its PMT, PCR and streams, each PID counted once
};

struct ScannedPid {
  int pid = 0;
  int64_t packets = 0;
  MeasuredRate rate;
};

struct InputScan {
  int input = 0;  // 1..4
  std::string capture;  // the file as named on the command line
  std::optional<uint16_t> transportStreamId;  // from the PAT
  // When no whole PAT came but sections of one did: the section numbers of it that never came.
  std::vector<int> patSectionsMissing;
  std::vector<ScannedService> services;       // in PAT order
  std::vector<ScannedPid> pids;               // every PID that carried packets, by PID
  std::vector<int> unannounced;               // PIDs carrying packets that neither PAT nor a PMT names, by PID
  int64_t packets = 0;
  // Packets whose transport_error_indicator was set: counted in `packets`, their slots timed, but
  // neither their PID, their PCR nor their data taken.
  int64_t transportErrors = 0;
  int64_t seconds27MHz = 0;  // how long the part read lasted, on the clock that timed it
  bool timedByPcr = true;     // false: by the --input-rate given
  int64_t givenRate = 0;      // that rate in bit/s; 0 when timed by PCRs
  bool timed = false;         // a rate was found (or given): the rates below mean something
  int clockPid = -1;          // the PID whose PCRs timed it; -1 when none did
  int64_t refusedRate = 0;    // a rate its PCRs gave that no input runs at, 0 when none
  std::size_t packetStride = 188;  // 188, 192 or 204 bytes from one packet to the next
  int64_t damagedSections = 0;
  int64_t skippedBytes = 0;
};

struct ScanReport {
  std::vector<InputScan> inputs;  // in input order
};
