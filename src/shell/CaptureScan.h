#pragma once
// The scan of input captures as the main window runs it: the captures chosen, a progress callback
// that can stop it, and the report or why there is none. The window holds the scanner as a
// replaceable function, so its dialogs are tested over hand-made reports.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "scan/ScanReport.h"

struct CaptureToScan {
  int input = 0;  // 1..4
  std::string file;
  int64_t rate = 0;  // the constant rate that times it, in bit/s; 0: its PCRs
};

// Told the bytes read of all the captures; returns false when the scan is to stop.
using ScanProgress = std::function<bool(int64_t done, int64_t total)>;

// The report, or why the captures cannot be scanned (for people, one line, no final stop).
using ScanOutcome = std::variant<ScanReport, std::string>;

using CaptureScanner = std::function<ScanOutcome(const std::vector<CaptureToScan>&, const ScanProgress&)>;

// The window's scanner: the scan library over the chosen captures.
ScanOutcome ScanCaptures(const std::vector<CaptureToScan>& captures, const ScanProgress& progress);
