#include "cli/RecordFiles.h"

#include <iostream>

#include "config/MuxFile.h"
#include "link/DeviceCommands.h"

namespace {

void CannotOpen(const std::filesystem::path& path, const FileResult& cause) {
  std::cerr << path.string() << ": Cannot open input file." << CauseText(cause) << '\n';
}

}  // namespace

std::string CauseText(const FileResult& result) { return result ? "" : " (" + result.Reason() + ")"; }

bool LoadRecord(const std::filesystem::path& path, MuxConfig& cfg) {
  FileResult cause;
  switch (LoadMuxFile(path, cfg, &cause)) {
    case MuxLoadResult::Loaded: return true;
    case MuxLoadResult::CannotOpen: CannotOpen(path, cause); break;
    case MuxLoadResult::Corrupted: std::cerr << path.string() << ": File corrupted!\n"; break;
  }
  return false;
}

bool SaveRecord(const std::filesystem::path& path, const MuxConfig& cfg) {
  const FileResult saved = SaveMuxFile(path, cfg);
  if (!saved) std::cerr << path.string() << ": Error at Save." << CauseText(saved) << '\n';
  return static_cast<bool>(saved);
}

std::optional<std::vector<uint8_t>> ReadImage(const std::filesystem::path& path) {
  InputBytes image = ReadPlayedBackImage(path);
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
