#pragma once
// Scans written by hand for the proposal's tests: inputs, services and streams as a scan of
// captures would report them, each PID with its peak rate.

#include <cstdint>
#include <string>
#include <vector>

#include "scan/ScanReport.h"

inline constexpr int64_t kStreamPeak = 1'000'000;  // bit/s, every stream's unless given

ScannedStream Video(int pid, uint8_t streamType = 0x1B, int64_t peak = kStreamPeak);
ScannedStream Audio(int pid, uint8_t streamType = 0x04, int64_t peak = kStreamPeak);
// AC-3 as DVB carries it: private data with an AC-3 descriptor.
ScannedStream DvbAc3(int pid);
ScannedStream Subtitles(int pid, const std::string& language, uint8_t subtitlingType);
ScannedStream Teletext(int pid, const std::string& language);
ScannedStream Data(int pid, uint8_t streamType);

// A service announced in PAT, PMT and SDT; `pcrPid` 8191 for none.
ScannedService Service(uint16_t serviceId, const std::string& name, int pmtPid, int pcrPid,
                       std::vector<ScannedStream> streams);

// Input `input` carrying `services`: its PID list holds every PMT, PCR and stream PID with its peak
// (PMTs and PCRs on their own PIDs at 15,040 bit/s).
InputScan Input(int input, std::vector<ScannedService> services, uint16_t transportStreamId = 1);
