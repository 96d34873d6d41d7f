#include "link/DeviceCommands.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "image/Capacity.h"
#include "image/ImageWriter.h"
#include "image/TableStream.h"
#include "link/Ser350.h"
#include "sys/LockFile.h"

namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(10);
// Beside the image files; never removed, so every transfer locks the same file.
constexpr const char* kLockFileName = "CONF_QR7710-4.lock";

// A ghost entry whose PID IN or OUT an input map cannot carry: 8191 is the map's end marker and
// other values are no PID at all.
std::optional<std::string> GhostPidProblem(const MuxConfig& cfg) {
  const GhostPidTable& ghosts = cfg.B.GhostTable;
  for (int i = 0; i < StoredGhostCount(cfg); ++i) {
    for (const auto& [label, pid] : {std::pair{"PID IN", ghosts.PidIn[i]}, std::pair{"PID OUT", ghosts.PidOut[i]}}) {
      if (!GhostPidMappable(pid))
        return "Ghost PID entry " + std::to_string(i + 1) + " (input " + std::to_string(ghosts.Input[i]) + ") has " +
               label + " " + std::to_string(pid) + ": a PID must be from 0 to " + std::to_string(kHighestMappedPid) +
               ".";
    }
  }
  return std::nullopt;
}

// Holds the image files until it goes. Waits for another transfer's turn, reporting progress at
// every poll so a window can repaint; tells the link's message sink why when it cannot have them.
class ImageFilesTurn {
 public:
  ImageFilesTurn(SerialLink& link, const AppPaths& paths, TransferPhase phase, const TransferProgressFn& progress)
      : lock_(paths.configDir / kLockFileName) {
    if (!lock_.result()) {
      link.Message("The image files in the Config folder cannot be locked: " + lock_.result().Reason() + ".");
      return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kImageFilesWait;
    while (!(held_ = lock_.TryLock())) {
      if (std::chrono::steady_clock::now() >= giveUp) {
        link.Message(kImageFilesBusy);
        return;
      }
      if (progress) progress({phase, 0, 0});
      std::this_thread::sleep_for(kLockPoll);
    }
  }
  bool held() const { return held_; }

 private:
  LockFile lock_;
  bool held_ = false;
};

}  // namespace

std::optional<std::string> SendRefusal(const MuxConfig& cfg) {
  if (IsEmptyConfiguration(cfg)) return std::string(kNothingToSend);
  if (auto problem = GhostPidProblem(cfg)) return problem;
  return ImageCapacityProblem(cfg);
}

std::optional<std::string> TableExportRefusal(const MuxConfig& cfg) {
  if (auto refusal = SendRefusal(cfg)) return refusal;
  if (StoredProgramCount(cfg) == 0) return std::string(kNoTablesToExport);
  return std::nullopt;
}

InputBytes ReadPlayedBackImage(const std::filesystem::path& path) { return ReadInputFile(path, kLargestImageFile); }

TransferResult BuildImage(SerialLink& link, const MuxConfig& cfg, int psiVersion, const AppPaths& paths,
                          const TransferProgressFn& progress) {
  const ImageFilesTurn turn(link, paths, TransferPhase::Loading, progress);
  if (!turn.held() || !WriteImageFile(paths.imageToSend, cfg, psiVersion)) return TransferResult::ImageNotReadable;
  return TransferImage(link, paths.imageToSend, paths.imageReadBack, progress);
}

GetOutcome GetFromDevice(SerialLink& link, MuxConfig& cfg, int& psiVersion, const AppPaths& paths,
                         const TransferProgressFn& progress) {
  GetOutcome outcome;
  const ImageFilesTurn turn(link, paths, TransferPhase::PlayingBack, progress);
  if (!turn.held()) {
    outcome.receiveResult = ReceiveResult::ReadBackNotCreated;
    return outcome;
  }
  outcome.receiveResult = ReceiveConfirmedImageFile(link, paths.imageReadBack, progress);
  if (outcome.receiveResult != ReceiveResult::Received) return outcome;
  const InputBytes image = ReadPlayedBackImage(paths.imageReadBack);
  if (!image.result) return outcome;
  outcome.fileRead = true;
  outcome.parsed = ParsePlayedBackImage(image.bytes, cfg, psiVersion);
  return outcome;
}
