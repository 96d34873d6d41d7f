#pragma once
// The scan of one input: its packets go through once, each counted on its PID's rate and the PSI
// PIDs' gathered into the tables the services are read from. It takes packets from anywhere (a
// capture file, a live source); ScanCapture and ScanSource feed it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "scan/PidRateMeter.h"
#include "scan/ScanReport.h"
#include "scan/ServiceTables.h"
#include "ts/PacketSource.h"

inline constexpr int64_t kDefaultScanSeconds = 10;

struct ScanSettings {
  int input = 1;
  std::string capture;        // as the command line named it
  int64_t constantRate = 0;   // bit/s the input runs at, as the operator gives it; 0: by its PCRs
  int64_t untilTicks = kDefaultScanSeconds * 27'000'000;  // the part to read on its clock; 0: all
};

class InputScanner {
 public:
  explicit InputScanner(const ScanSettings& settings);
  // Takes the next 188-byte packet; false once the part to read has been read (that packet left out).
  bool Take(std::span<const uint8_t> packet);
  // What was found in the packets taken.
  InputScan Finish(int64_t skippedBytes, std::size_t packetStride);

 private:
  void FollowServices();

  ScanSettings settings_;
  PidRateMeter meter_;
  ServiceTables tables_;
  int64_t untimedPacketLimit_;  // packets read at most while no clock times them
  int64_t transportErrors_ = 0;
};

// The scan of a capture file, or why there is none: it cannot be read, or holds nothing of a
// transport stream (empty, noise, another kind of file).
struct CaptureScan {
  InputScan scan;
  std::string error;  // for people, naming the file; empty when the scan is there
};
// Told after each block read the bytes read so far and the file's size; false stops the scan there,
// as the file's end would.
using ScanReadProgress = std::function<bool(int64_t bytesRead, int64_t fileBytes)>;
CaptureScan ScanCapture(const std::filesystem::path& path, const ScanSettings& settings,
                        const ScanReadProgress& progress = {});
// The scan of a live source, until the part to read is read or the source ends.
CaptureScan ScanSource(PacketSource& source, const ScanSettings& settings);
