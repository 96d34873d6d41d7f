// Any bytes as the capture of input 1, scanned and proposed as a draft into an empty record (so at
// the auto rate). The first byte picks how the capture is timed (by its PCRs, or at a constant
// rate), how much is read (10 s, or all of it) and the pacing mode (Byte, or Pack); the rest is the
// capture (188-, 192- or 204-byte packets, garbage, anything). Whatever the scan finds, a proposal
// that adds a program (the command writes no draft otherwise) must be a record the check finds no
// error in: a draft is always importable and check-clean.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ScratchFile.h"
#include "check/ConfigurationCheck.h"
#include "scan/InputScanner.h"
#include "scan/Proposal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::filesystem::path& capture = ScratchFile(".ts");
  if (size == 0) return 0;
  if (!WriteScratchFile(capture, {data + 1, size - 1})) return 0;
  ScanSettings settings;
  settings.capture = capture.string();
  settings.constantRate = (data[0] & 1) != 0 ? 2'000'000 : 0;  // 0: by its PCRs
  settings.untilTicks = (data[0] & 2) != 0 ? 0 : kDefaultScanSeconds * 27'000'000;
  CaptureScan scanned = ScanCapture(capture, settings);
  if (!scanned.error.empty()) return 0;
  ScanReport report;
  report.inputs.push_back(std::move(scanned.scan));
  ProposalOptions options;
  options.pack = (data[0] & 4) != 0;
  const auto empty = std::make_unique<MuxConfig>();
  const auto proposal = std::make_unique<Proposal>(Propose(report, options, *empty));
  if (StoredProgramCount(proposal->record) > 0 && HasError(CheckConfiguration(proposal->record))) __builtin_trap();
  return 0;
}
