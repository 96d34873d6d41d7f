#pragma once
// A service found in a capture, as the list of services shows it.

#include <string>

#include "scan/ScanReport.h"

// The streams for people: "H.264 video, 2 audio (por, eng), subtitles".
std::string StreamsSummary(const ScannedService& service);
