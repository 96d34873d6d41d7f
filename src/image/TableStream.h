#pragma once
// The tables a configuration's image carries, as a transport stream any analyser reads: the image's
// PAT, NIT, SDT and PMT packets without the control packets, with continuity counters counting per
// PID, the whole set repeated. A view of what the device will announce, not a second table builder.

#include <filesystem>
#include <string_view>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"
#include "sys/FileResult.h"

inline constexpr int kDefaultTableRepeats = 10;
inline constexpr int kMaxTableRepeats = 10000;

// What to say instead of exporting a configuration whose image carries no tables (ghost PIDs only).
inline constexpr std::string_view kNoTablesToExport = "No tables to export: the configuration has no programs.";

// The table packets of BuildImagePackets(cfg, psiVersion), `repeats` times over (none for 0). A PMT the device
// is not to generate sits on the null PID in the image and is left out: the device announces none.
std::vector<DevicePacket> BuildTableStream(const MuxConfig& cfg, int psiVersion, int repeats);

// Replaces `path` with that stream, whole or not at all; the first failure's cause otherwise.
FileResult WriteTableStreamFile(const std::filesystem::path& path, const MuxConfig& cfg, int psiVersion, int repeats);
