#pragma once
// The transfer protocol: load an image into the device, play it back into a file, compare the two.
// Every step runs on the link it is given, on the thread that owns that link.

#include <filesystem>
#include <functional>

#include "link/TransferResult.h"

class SerialLink;

enum class TransferPhase { Loading, PlayingBack, Verifying };

struct TransferProgress {
  TransferPhase phase;
  int packetsDone;   // image packets sent, or play-back packets recorded
  int packetsTotal;  // image packets to send; 0 while playing back (the cycle length is unknown)
};

// Called often (at least once per poll) on the calling thread, so a window can repaint meanwhile.
using TransferProgressFn = std::function<void(const TransferProgress&)>;

void DrainInput(SerialLink& link, const TransferProgressFn& progress = {});
SendResult SendImageFile(SerialLink& link, const std::filesystem::path& image, const TransferProgressFn& progress = {});
// Send's read-back: the first whole play-back cycle, from a header packet up to the next.
ReceiveResult ReceiveImageFile(SerialLink& link, const std::filesystem::path& readBack, const TransferProgressFn& progress = {});
// Get's read-back, which nothing verifies afterwards: a cycle that the next one repeats byte for byte
// and whose tables hold their CRCs. Damaged when no two cycles in a row among the first few are
// equal, or the equal ones fail a CRC; the read-back file then stays as it was.
ReceiveResult ReceiveConfirmedImageFile(SerialLink& link, const std::filesystem::path& readBack,
                                        const TransferProgressFn& progress = {});
CompareResult CompareImageFiles(const std::filesystem::path& a, const std::filesystem::path& b);
// Load, read back, verify: what the first step that failed gave, or Ok.
TransferResult TransferImage(SerialLink& link, const std::filesystem::path& image,
                             const std::filesystem::path& readBack, const TransferProgressFn& progress = {});
