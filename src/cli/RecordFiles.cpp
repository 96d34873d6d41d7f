/*
 * Loads, saves and reads the files the command-line tool is given, printing the tool's own message
 * (with the system's cause when a read fails) before reporting failure to the caller. LoadRecord
 * reads through ReadInput, asking for one byte more than a record holds, and hands the bytes to
 * RecordFromMuxBytes; when they are refused and start with a JSON object, it adds a pointer to
 * qrmux import. WorkingPaths makes sure the Config folder exists before any command works inside
 * it.
 */
#include "cli/RecordFiles.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "config/MuxFile.h"
#include "link/DeviceCommands.h"

namespace {

// A document whose first character that is no white space opens a JSON object.
bool LooksLikeJson(const std::vector<uint8_t>& bytes) {
  // The bytes are uint8_t, so each value passed to std::isspace is in 0..255, a range it accepts.
  const auto first = std::find_if(bytes.begin(), bytes.end(), [](uint8_t c) { return !std::isspace(c); });
  return first != bytes.end() && *first == '{';
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInput(const InputSource& source, std::size_t limit, std::string_view prefix) {
  InputBytes input = source.Read(limit);
  if (input.result) return std::move(input.bytes);
  std::cerr << prefix << source.Name() << ": Cannot open input file." << CauseText(input.result) << '\n';
  return std::nullopt;
}

bool LoadRecord(const InputSource& source, MuxConfig& cfg, std::string_view prefix) {
  // One byte past the record is read, so a longer input is recognised as foreign.
  const auto bytes = ReadInput(source, kMuxFileSize + 1, prefix);
  if (!bytes) return false;
  // Only Loaded counts as success; every other result falls through to "File corrupted!".
  if (RecordFromMuxBytes(*bytes, cfg) == MuxLoadResult::Loaded) return true;
  std::cerr << prefix << source.Name() << ": File corrupted!\n";
  if (LooksLikeJson(*bytes))
    std::cerr << prefix << source.Name() << " looks like a JSON configuration: qrmux import makes a .MUX file of it.\n";
  return false;
}

bool SaveRecord(const std::filesystem::path& path, const MuxConfig& cfg) {
  return OutputTarget(path, "Error at Save.").WriteWhole(MuxFileBytes(cfg));
}

std::optional<std::vector<uint8_t>> ReadImage(const InputSource& source) {
  return ReadInput(source, kLargestImageFile);
}

bool ReportBadMaps(const ParsedImage& parsed) {
  // One message per bad map packet: three bad packets print "Error in file." three times.
  for (int i = 0; i < parsed.badMapPackets; ++i) std::cerr << "Error in file.\n";
  return parsed.badMapPackets > 0;
}

std::optional<AppPaths> WorkingPaths() {
  AppPaths paths = PathsOfRunningExecutable();
  if (!EnsureConfigDir(paths)) {
    std::cerr << paths.configDir.string() << ": the Config folder cannot be created.\n";
    return std::nullopt;
  }
  return paths;
}
