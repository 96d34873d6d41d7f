// Any bytes as the capture of input 1, previewed through a fixed small configuration: two programs
// whose PMTs are taken from the capture (so its PSI is read, wherever it sits) and a ghost PID. The
// first byte picks how the capture is timed: by its PCRs, or at the lowest or a common input rate;
// the rest is the capture (188-, 192- or 204-byte packets, garbage, anything). The run must end with
// output a whole number of packets, or an error; memory and time stay bounded by the capture.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "RecordBuilders.h"
#include "ScratchFile.h"
#include "config/Pacing.h"
#include "ts/InputRate.h"
#include "preview/PreviewMux.h"

namespace {

const std::filesystem::path& InputFile() { return ScratchFile(".ts"); }

// Program 1 (PMT 0x20, video and PCR 0x41) and program 2 (PMT 0x1000, video and PCR 0x100, audio
// 0x101), both passing their input's PMT, and a ghost 0x12 -> 0x412; a low output rate keeps each
// run short.
std::unique_ptr<MuxConfig> Configuration() {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Fuzz");
  ProgramEntry& one = AddProgram(*cfg, 1, 0x20, 1, "One");
  one.PcrPidIn = one.VideoPidIn = 0x41;
  one.PcrPidOut = one.VideoPidOut = 0x241;
  one.GeneratePmt = 0;
  ProgramEntry& two = AddProgram(*cfg, 1, 0x1000, 2, "Two");
  two.PcrPidIn = two.VideoPidIn = 0x100;
  two.PcrPidOut = two.VideoPidOut = 0x300;
  two.Audio[0].PidIn = 0x101;
  two.Audio[0].PidOut = 0x301;
  two.PcrAdjust = 1;
  two.GeneratePmt = 0;
  AddGhost(*cfg, 1, 0x12, 0x412);
  SetPacing(*cfg, PacingForBitRate(500'000, true));
  return cfg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::unique_ptr<MuxConfig> cfg = Configuration();
  if (size == 0) return 0;
  if (!WriteScratchFile(InputFile(), {data + 1, size - 1})) return 0;
  constexpr int64_t kRates[] = {0, kLowestInputRate, 2'000'000};  // 0: by the capture's PCRs
  PreviewOptions options;
  options.inputs = {{1, InputFile(), kRates[data[0] % 3]}};
  std::size_t written = 0;
  const PreviewReport report = RunPreview(*cfg, options, [&written](std::span<const uint8_t> block) {
    written += block.size();
    return true;
  });
  const auto packets = static_cast<int64_t>(written / kPacketSize);
  if (written % kPacketSize != 0 || (report.error.empty() && packets != report.packets)) __builtin_trap();
  return 0;
}
