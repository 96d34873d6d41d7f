#pragma once
// The transfer protocol: load an image into the device, play it back into a file, compare the two.

#include <filesystem>
#include <functional>

#include "link/TransferResult.h"

enum class TransferPhase { Loading, PlayingBack, Verifying };

struct TransferProgress {
  TransferPhase phase;
  int packetsDone;   // image packets sent, or play-back packets recorded
  int packetsTotal;  // image packets to send; 0 while playing back (the cycle length is unknown)
};

// Called often (at least once per poll) on the calling thread, so a window can repaint meanwhile.
using TransferProgressFn = std::function<void(const TransferProgress&)>;

void DrainInput(const TransferProgressFn& progress = {});
SendResult SendImageFile(const std::filesystem::path& image, const TransferProgressFn& progress = {});
ReceiveResult ReceiveImageFile(const std::filesystem::path& readBack, const TransferProgressFn& progress = {});
CompareResult CompareImageFiles(const std::filesystem::path& a, const std::filesystem::path& b);
// Load, read back, verify: what the first step that failed gave, or Ok.
TransferResult TransferImage(const std::filesystem::path& image, const std::filesystem::path& readBack,
                  const TransferProgressFn& progress = {});
