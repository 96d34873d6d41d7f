/*
 * Scans the captures one after another into a single report. Progress is reported against the sum
 * of their file sizes, and the scan gives up at the first stop or error.
 */
#include "shell/CaptureScan.h"

#include <filesystem>
#include <system_error>

#include "scan/InputScanner.h"

ScanOutcome ScanCaptures(const std::vector<CaptureToScan>& captures, const ScanProgress& progress) {
  // Progress counts the bytes of all the captures, each as far as its scan reads it.
  int64_t total = 0;
  for (const CaptureToScan& capture : captures) {
    std::error_code error;
    const auto size = std::filesystem::file_size(capture.file, error);
    // A file whose size cannot be read adds nothing to the total.
    if (!error) total += static_cast<int64_t>(size);
  }
  ScanReport report;
  int64_t before = 0;  // bytes of the captures scanned already
  for (const CaptureToScan& capture : captures) {
    ScanSettings settings;
    settings.input = capture.input;
    settings.capture = capture.file;
    settings.constantRate = capture.rate;
    int64_t read = 0;
    bool stopped = false;
    CaptureScan scanned = ScanCapture(capture.file, settings, [&](int64_t bytesRead, int64_t) {
      read = bytesRead;
      // Without a progress callback the scan never stops.
      stopped = progress && !progress(before + bytesRead, total);
      return !stopped;
    });
    // A stop throws away the inputs already scanned; no partial report is returned.
    if (stopped) return std::string("the scan was stopped");
    if (!scanned.error.empty()) return std::move(scanned.error);
    report.inputs.push_back(std::move(scanned.scan));
    before += read;
  }
  return report;
}
