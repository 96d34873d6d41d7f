#include "shell/CaptureScan.h"

ScanOutcome ScanCaptures(const std::vector<CaptureToScan>&, const ScanProgress&) {
  return std::string("the scan of captures is not built yet");
}
