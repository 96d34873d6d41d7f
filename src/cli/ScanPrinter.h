#pragma once
// What a scan of the inputs found, as qrmux scan prints it: per input a header line, its services
// with their streams, and the PIDs no table announces; or a versioned JSON document for scripts
// (docs/scan-json.md).

#include <ostream>
#include <string_view>

#include "scan/ScanReport.h"

void PrintScanText(std::ostream& out, const ScanReport& report);
void PrintScanJson(std::ostream& out, const ScanReport& report);

inline constexpr std::string_view kScanFormatName = "qr7710-config-scan";
inline constexpr int kScanJsonVersion = 1;
