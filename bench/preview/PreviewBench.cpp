// Preview throughput on one core beside `ffmpeg -c copy` remuxing the same four inputs, and the
// peak memory of both for two input lengths. ffmpeg makes the inputs: 11 programs per input, each
// MPEG-2 video carrying the PCR and two MPEG audio streams, so the configuration fills every
// input's map with 44 entries (PCR, video and two audio of 11 programs). Each tool's row is the best
// of three runs.
// Run: <build>/bin/preview_bench [FOLDER]   (FOLDER: where the inputs go; a temporary folder by default)

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "RecordBuilders.h"
#include "config/MuxConfig.h"
#include "config/Pacing.h"
#include "image/ControlPackets.h"
#include "preview/PreviewMux.h"
#include "sys/OwnedFd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProgramsPerInput = 11;
constexpr int kStreamsPerProgram = 3;  // video with the PCR, two audio
constexpr int kFirstInputPid = 0x100;
constexpr int64_t kOutputRate = 200'000'000;
constexpr int kBaseSeconds = 10;
constexpr int kRuns = 3;

// Program k of input n takes PIDs 0x100 + 3k .. 0x100 + 3k + 2 and sends them on 0x200 n + the same.
std::unique_ptr<MuxConfig> FullMapsConfig() {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Bench");
  cfg->A.TransportStreamId = 1;
  for (int input = 1; input <= kAsiInputs; ++input) {
    for (int program = 0; program < kProgramsPerInput; ++program) {
      const int k = cfg->A.ProgramCount;
      const auto in = static_cast<int16_t>(kFirstInputPid + kStreamsPerProgram * program);
      const auto out = static_cast<int16_t>(0x200 * input + in);
      char name[kNameBytes + 1];
      std::snprintf(name, sizeof name, "B%d", k + 1);
      ProgramEntry& p = AddProgram(*cfg, static_cast<int16_t>(input), static_cast<int16_t>(0x1000 + k),
                                   static_cast<uint16_t>(k + 1), name);
      p.PcrAdjust = 1;
      p.PcrPidIn = p.VideoPidIn = in;
      p.PcrPidOut = p.VideoPidOut = out;
      p.VideoType = 0;
      for (int a = 0; a < 2; ++a) {
        p.Audio[a].PidIn = static_cast<int16_t>(in + 1 + a);
        p.Audio[a].PidOut = static_cast<int16_t>(out + 1 + a);
      }
    }
  }
  SetPacing(*cfg, PacingForBitRate(kOutputRate, true));
  return cfg;
}

bool Ffmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"ffmpeg", "-y", "-nostdin", "-loglevel", "error"});
  return RunOnOneCore(arguments).ok;
}

// The base: kBaseSeconds of one program; an input: the base looped `loops` times, 11 times over.
bool MakeInputs(const fs::path& folder, const std::vector<int>& loops) {
  const std::string seconds = std::to_string(kBaseSeconds);
  const fs::path base = folder / "base.ts";
  if (!Ffmpeg({"-f",       "lavfi",  "-i",         "testsrc=size=352x288:rate=25:duration=" + seconds,
               "-f",       "lavfi",  "-i",         "sine=frequency=440:duration=" + seconds,
               "-f",       "lavfi",  "-i",         "sine=frequency=660:duration=" + seconds,
               "-map",     "0",      "-map",       "1",
               "-map",     "2",      "-c:v",       "mpeg2video",
               "-b:v",     "3M",     "-minrate",   "3M",
               "-maxrate", "3M",     "-bufsize",   "1M",
               "-c:a",     "mp2",    "-b:a",       "192k",
               "-f",       "mpegts", base.string()}))
    return false;
  for (int count : loops) {
    std::vector<std::string> args{"-stream_loop", std::to_string(count - 1), "-i", base.string()};
    for (int program = 0; program < kProgramsPerInput; ++program) args.insert(args.end(), {"-map", "0"});
    args.insert(args.end(), {"-c", "copy", "-mpegts_start_pid", std::to_string(kFirstInputPid)});
    for (int program = 0; program < kProgramsPerInput; ++program) {
      std::string programMap = "program_num=" + std::to_string(program + 1);
      for (int s = 0; s < kStreamsPerProgram; ++s)
        programMap += ":st=" + std::to_string(kStreamsPerProgram * program + s);
      args.insert(args.end(), {"-program", programMap});
    }
    args.insert(args.end(), {"-f", "mpegts", (folder / ("in" + std::to_string(count) + ".ts")).string()});
    if (!Ffmpeg(args)) return false;
  }
  return true;
}

// The child: the preview of the four inputs (the same capture on each), written to `output` as
// ffmpeg writes its own: plain writes, no sync at the end.
int PreviewChild(const fs::path& input, const fs::path& output) {
  const auto cfg = FullMapsConfig();
  for (int i = 0; i < kAsiInputs; ++i)
    if (InputMapEntries(*cfg, i).size() != kMaxPidsPerInput) return 3;
  PreviewOptions options;
  for (int n = 1; n <= kAsiInputs; ++n) options.inputs.push_back({n, input, 0});
  const OwnedFd out(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return 2;
  const PreviewReport report = RunPreview(*cfg, options, [&out](std::span<const uint8_t> bytes) {
    return ::write(out.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  });
  if (!report.error.empty()) {
    std::fprintf(stderr, "preview: %s\n", report.error.c_str());
    return 2;
  }
  return report.Dropped() > 0 ? 1 : 0;
}

// The best of kRuns runs (least wall time), each writing `output` anew: the first run of either tool
// would otherwise pay for the page cache still writing the inputs back, or for another process's burst.
ChildRun BestOf(const std::vector<std::string>& argv, const fs::path& output) {
  ChildRun best;
  for (int run = 0; run < kRuns; ++run) {
    const ChildRun next = RunOnOneCore(argv);
    fs::remove(output);
    if (!next.ok) return next;
    if (run == 0 || next.wallSeconds < best.wallSeconds) best = next;
  }
  return best;
}

void PrintRow(const char* tool, double inputMb, const ChildRun& run) {
  std::printf("| %-20s | %8.0f | %8.2f | %8.2f | %9.0f | %9.0f | %8.1f |%s\n", tool, inputMb, run.wallSeconds,
              run.cpuSeconds, inputMb / run.wallSeconds, inputMb / run.cpuSeconds,
              static_cast<double>(run.peakRssKb) / 1024.0, run.ok ? "" : " FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return PreviewChild(argv[2], argv[3]);

  const fs::path folder =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("qr-preview-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::vector<int> loops{1, 4};
  if (!MakeInputs(folder, loops)) {
    std::fprintf(stderr, "ffmpeg could not make the inputs\n");
    return 2;
  }
  ::sync();  // the inputs on disk before anything is timed
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::printf("| %-20s | %8s | %8s | %8s | %9s | %9s | %8s |\n", "tool", "input MB", "wall s", "CPU s", "MB/s wall",
              "MB/s CPU", "peak MB");
  std::printf("|----------------------|----------|----------|----------|-----------|-----------|----------|\n");
  for (int count : loops) {
    const fs::path input = folder / ("in" + std::to_string(count) + ".ts");
    const double inputMb = 4.0 * static_cast<double>(fs::file_size(input)) / 1e6;
    const ChildRun preview =
        BestOf({self, "--child", input.string(), (folder / "preview.ts").string()}, folder / "preview.ts");
    std::vector<std::string> ffmpeg{"ffmpeg", "-y", "-nostdin", "-loglevel", "error"};
    for (int n = 0; n < kAsiInputs; ++n) ffmpeg.insert(ffmpeg.end(), {"-i", input.string()});
    for (int n = 0; n < kAsiInputs; ++n) ffmpeg.insert(ffmpeg.end(), {"-map", std::to_string(n)});
    ffmpeg.insert(ffmpeg.end(), {"-c", "copy", "-f", "mpegts", (folder / "ffmpeg.ts").string()});
    const ChildRun remux = BestOf(ffmpeg, folder / "ffmpeg.ts");
    PrintRow(("preview " + std::to_string(count * kBaseSeconds) + " s").c_str(), inputMb, preview);
    PrintRow(("ffmpeg -c copy " + std::to_string(count * kBaseSeconds) + " s").c_str(), inputMb, remux);
    std::printf("| ffmpeg time ratio    |          | %7.2fx | %7.2fx |           |           |          |\n",
                remux.wallSeconds / preview.wallSeconds, remux.cpuSeconds / preview.cpuSeconds);
  }
  if (argc <= 1) fs::remove_all(folder);
  return 0;
}
