#include "cli/RecordFiles.h"

#include <algorithm>
#include <iostream>

#include "config/MuxFile.h"
#include "link/DeviceCommands.h"

namespace {

void CannotOpen(const std::filesystem::path& path, const FileResult& cause) {
  std::cerr << InputName(path) << ": Cannot open input file." << CauseText(cause) << '\n';
}

}  // namespace

bool IsStandardStream(const std::filesystem::path& path) { return path == "-"; }

bool NamesStandardInputTwice(const std::vector<std::filesystem::path>& inputs) {
  return std::count_if(inputs.begin(), inputs.end(), IsStandardStream) > 1;
}

std::string InputName(const std::filesystem::path& path) { return IsStandardStream(path) ? "<stdin>" : path.string(); }

InputBytes ReadCommandInput(const std::filesystem::path& path, std::size_t limit) {
  if (!IsStandardStream(path)) return ReadInputFile(path, limit);
  InputBytes input;
  input.bytes.resize(limit);
  std::cin.read(reinterpret_cast<char*>(input.bytes.data()), static_cast<std::streamsize>(limit));
  input.bytes.resize(static_cast<std::size_t>(std::cin.gcount()));
  return input;
}

bool WriteStandardOutput(std::span<const uint8_t> bytes) {
  std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (std::cout.flush()) return true;
  std::cerr << "qrmux: standard output does not take what is written to it.\n";
  return false;
}

std::string CauseText(const FileResult& result) { return result ? "" : " (" + result.Reason() + ")"; }

bool LoadRecord(const std::filesystem::path& path, MuxConfig& cfg) {
  // One byte past the record is read, so a longer input is recognised as foreign.
  const InputBytes input = ReadCommandInput(path, kMuxFileSize + 1);
  if (!input.result) {
    CannotOpen(path, input.result);
    return false;
  }
  if (RecordFromMuxBytes(input.bytes, cfg) == MuxLoadResult::Loaded) return true;
  std::cerr << InputName(path) << ": File corrupted!\n";
  return false;
}

bool SaveRecord(const std::filesystem::path& path, const MuxConfig& cfg) {
  if (IsStandardStream(path)) return WriteStandardOutput(MuxFileBytes(cfg));
  const FileResult saved = SaveMuxFile(path, cfg);
  if (!saved) std::cerr << path.string() << ": Error at Save." << CauseText(saved) << '\n';
  return static_cast<bool>(saved);
}

std::optional<std::vector<uint8_t>> ReadImage(const std::filesystem::path& path) {
  InputBytes image = ReadCommandInput(path, kLargestImageFile);
  if (!image.result) {
    CannotOpen(path, image.result);
    return std::nullopt;
  }
  return std::move(image.bytes);
}

bool ReportBadMaps(const ParsedImage& parsed) {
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
