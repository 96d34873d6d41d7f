// Wall times of Send and Get against the emulator paced at the line rate, each beside its floor,
// and a check that the reader keeps up with a long full-rate play-back.
//
// Each operation is timed twice over: through a link this process holds open (as the window does
// between Connect and Disconnect), and as a fresh `qrmux send` / `qrmux get` child process that
// opens the link itself (as a script does).
//
// The floor of an operation is what the protocol itself costs:
//   Send: the one-second pause after the load packet, the image's bytes at 150,000 bytes/s in each
//         direction, one 10 ms poll for each of the four drains and one 5 ms poll while the
//         play-back starts. A fresh process pays the reader's one-second start delay during the
//         pause, so its floor is the same.
//   Get through an open link: two play-back cycles on the line (the second confirms the first), the
//         10 ms poll of each of the two drains and one 5 ms poll while the play-back starts.
//   Get from a fresh process: the reader's one-second start delay (the opening drain's poll passes
//         within it), two play-back cycles on the line and the closing drain's 10 ms poll.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RecordBuilders.h"
#include "config/AppPaths.h"
#include "config/MuxConfig.h"
#include "config/MuxFile.h"
#include "device/DeviceEmulator.h"
#include "image/DevicePacket.h"
#include "image/ImageWriter.h"
#include "link/DeviceCommands.h"
#include "link/Ser350.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kLineBytesPerMs = 150.0;  // 1,500,000 baud, ten bits a byte
constexpr double kLoadPauseMs = 1000.0;
constexpr double kReaderStartDelayMs = 1000.0;
constexpr double kDrainPollMs = 10.0;
constexpr double kReadBackPollMs = 5.0;
constexpr int kDrainsPerSend = 4;
constexpr int kDrainsPerGet = 2;
constexpr int kCyclesPerGet = 2;
constexpr double kGoal = 1.15;
constexpr int kPlaybackImagePackets = 100;
constexpr int kProgramCounts[] = {1, 41, 100};

constexpr const char* kUsage =
    "usage: link_timing [--runs N] [--playback-packets N]\n"
    "  Times Send and Get against the paced emulator, through an open link and as fresh qrmux\n"
    "  processes (qrmux beside link_timing), for 1, 41 and 100 programs, beside their floors;\n"
    "  then plays back N packets (10000) at the line rate and checks the reader keeps up.\n"
    "  --runs N  timed runs of each operation (3); the table shows their median.\n";

extern "C" char** environ;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// `programs` programs spread over the four inputs, each with video, the PCR on the video PID for as
// many as the PCR list holds, and one audio stream for as many as the input maps then still hold,
// so that the record is one Send accepts.
std::unique_ptr<MuxConfig> BenchConfig(int programs) {
  constexpr int kProgramsWithPcr = 54;
  constexpr int kAdjusted = 32;
  constexpr int kProgramsWithAudio = 20;
  auto cfg = NewConfig();
  cfg->A.TransportStreamId = 1;
  Pacing pacing;
  pacing.PacketGap.fill(500);
  SetPacing(*cfg, pacing);
  for (int k = 0; k < programs; ++k) {
    const std::string name = "Svc" + std::to_string(k % 1000);
    ProgramEntry& p = AddProgram(*cfg, static_cast<int16_t>(k % kAsiInputs + 1), static_cast<int16_t>(0x20 + k),
                                 static_cast<uint16_t>(k + 1), name.c_str());
    p.VideoPidIn = p.VideoPidOut = static_cast<int16_t>(0x100 + k);
    p.PcrPidIn = p.PcrPidOut = k < kProgramsWithPcr ? p.VideoPidOut : kNoPid;
    p.PcrAdjust = k < kAdjusted;
    if (k < kProgramsWithAudio) p.Audio[0].PidIn = p.Audio[0].PidOut = static_cast<int16_t>(0x200 + k);
  }
  SetNetworkName(*cfg, "Bench");  // after the programs: their provider names stay empty
  return cfg;
}

struct Folder {
  Folder() {
    std::random_device random;
    do {
      path = fs::temp_directory_path() / ("qr-link-bench-" + std::to_string(random()));
    } while (!fs::create_directory(path));
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  AppPaths Paths() const {
    AppPaths paths;
    paths.exeDir = paths.configDir = path;
    paths.imageToSend = path / "CONF_QR7710-4.A$B";
    paths.imageReadBack = path / "CONF_QR7710-4.C$D";
    return paths;
  }
  fs::path path;
};

// One row of the table: an operation, how it was run, its median and its floor.
struct Timing {
  const char* op;
  const char* from;
  double medianMs;
  double floorMs;
};

struct Floors {
  double send;
  double getThroughLink;
  double getFresh;
};

Floors FloorsOf(double imageBytes) {
  const double lineMs = imageBytes / kLineBytesPerMs;
  return {kLoadPauseMs + 2 * lineMs + kDrainsPerSend * kDrainPollMs + kReadBackPollMs,
          kCyclesPerGet * lineMs + kDrainsPerGet * kDrainPollMs + kReadBackPollMs,
          kReaderStartDelayMs + kCyclesPerGet * lineMs + kDrainPollMs};
}

// Link errors go to stderr as they happen.
void PrintLinkMessages(SerialLink& link) {
  link.SetMessageSink([](const std::string& text) { std::fprintf(stderr, "link: %s\n", text.c_str()); });
}

// Send and Get `runs` times each through the open link; false when one of them failed.
bool TimeThroughLink(SerialLink& link, const MuxConfig& cfg, const AppPaths& paths, int runs,
                     std::vector<double>& sends, std::vector<double>& gets) {
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    const TransferResult sent = BuildImage(link, cfg, 1, paths);
    sends.push_back(MsSince(start));
    auto readBack = std::make_unique<MuxConfig>();
    int version = 0;
    start = Clock::now();
    const GetOutcome got = GetFromDevice(link, *readBack, version, paths);
    gets.push_back(MsSince(start));
    if (sent != TransferResult::Ok || got.receiveResult != ReceiveResult::Received) {
      std::fprintf(stderr, "through the link: Send gave %d, Get gave %d\n", TransferCode(sent),
                   static_cast<int>(got.receiveResult));
      return false;
    }
  }
  return true;
}

// Runs qrmux with `args` (its output discarded) and returns its wall time; nullopt when it could
// not be started or did not exit with 0.
std::optional<double> TimeQrmux(const fs::path& qrmux, std::vector<std::string> args) {
  args.insert(args.begin(), qrmux.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, qrmux.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "%s: %s\n", qrmux.c_str(), std::strerror(spawned));
    return std::nullopt;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const double elapsed = MsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "qrmux %s failed\n", args[1].c_str());
    return std::nullopt;
  }
  return elapsed;
}

// `qrmux send` and `qrmux get` `runs` times each against the device; false when one failed.
bool TimeFreshProcesses(const MuxConfig& cfg, const fs::path& folder, const fs::path& device, int runs,
                        std::vector<double>& sends, std::vector<double>& gets) {
  const fs::path qrmux = PathsOfRunningExecutable().exeDir / "qrmux";
  const fs::path record = folder / "bench.MUX";
  if (!SaveMuxFile(record, cfg)) {
    std::fprintf(stderr, "%s cannot be written\n", record.c_str());
    return false;
  }
  for (int run = 0; run < runs; ++run) {
    const auto sent = TimeQrmux(qrmux, {"send", record.string(), "--device", device.string()});
    const auto got = TimeQrmux(qrmux, {"get", "-o", (folder / "back.MUX").string(), "--device", device.string()});
    if (!sent || !got) return false;
    sends.push_back(*sent);
    gets.push_back(*got);
  }
  return true;
}

bool TimeTransfers(int runs) {
  Folder folder;
  const AppPaths paths = folder.Paths();
  DeviceEmulator device;  // paced
  if (const auto error = device.start()) {
    std::fprintf(stderr, "emulator: %s\n", error->c_str());
    return false;
  }
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

  std::printf("%-9s %-5s %-8s %6s %9s %7s %6s\n", "programs", "op", "from", "bytes", "median ms", "floor", "ratio");
  bool allWithinGoal = true;
  SerialLink link;
  PrintLinkMessages(link);
  for (const int programs : kProgramCounts) {
    const auto cfg = BenchConfig(programs);
    if (const auto refusal = SendRefusal(*cfg)) {
      std::fprintf(stderr, "%d programs: %s\n", programs, refusal->c_str());
      return false;
    }
    std::vector<double> sends;
    std::vector<double> gets;
    std::vector<double> freshSends;
    std::vector<double> freshGets;
    // The child processes open the device themselves: this process lets go of it meanwhile.
    if (!link.OpenDevice(device.ptyPath(), "COM1")) return false;
    const bool linked = TimeThroughLink(link, *cfg, paths, runs, sends, gets);
    link.Close();
    if (!linked || !TimeFreshProcesses(*cfg, folder.path, device.ptyPath(), runs, freshSends, freshGets)) {
      std::fprintf(stderr, "%d programs: a transfer failed\n", programs);
      return false;
    }
    const double bytes = static_cast<double>(fs::file_size(paths.imageToSend));
    const Floors floors = FloorsOf(bytes);
    const Timing rows[] = {
        {"Send", "link", Median(sends), floors.send},
        {"Send", "process", Median(freshSends), floors.send},
        {"Get", "link", Median(gets), floors.getThroughLink},
        {"Get", "process", Median(freshGets), floors.getFresh},
    };
    for (const Timing& row : rows) {
      allWithinGoal = allWithinGoal && row.medianMs <= kGoal * row.floorMs;
      std::printf("%-9d %-5s %-8s %6.0f %9.1f %7.1f %6.2f\n", programs, row.op, row.from, bytes, row.medianMs,
                  row.floorMs, row.medianMs / row.floorMs);
    }
  }
  if (getloadavg(load, 3) == 3) std::printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("goal: at most %.2f x the floor: %s\n\n", kGoal, allWithinGoal ? "met" : "not met everywhere");
  return true;
}

// The emulator plays a 100-packet image back at the full line rate; every packet must arrive, in
// order, and the play-back must run at the line rate (a reader that falls behind slows the sender).
bool CheckReaderKeepsUp(int packets) {
  std::vector<uint8_t> image;
  for (int k = 0; k < kPlaybackImagePackets; ++k) {
    DevicePacket p{};
    p[0] = k == 0 ? kControlSync : kTsSync;
    p[1] = k == 0 ? static_cast<uint8_t>(ControlType::Header) : static_cast<uint8_t>(k);
    p[2] = static_cast<uint8_t>(k);
    image.insert(image.end(), p.begin(), p.end());
  }
  EmulatorOptions options;
  options.storedImage = image;
  DeviceEmulator device(options);
  if (const auto error = device.start()) {
    std::fprintf(stderr, "emulator: %s\n", error->c_str());
    return false;
  }
  SerialLink link;
  PrintLinkMessages(link);
  if (!link.OpenDevice(device.ptyPath(), "COM1")) return false;

  DevicePacket play{};
  play[0] = kControlSync;
  play[7] = 0xFF;
  play[8] = 0x1F;
  play[9] = 0x20;
  link.SendPacket(play);

  int received = 0;
  int outOfOrder = 0;
  Clock::time_point first{};
  const auto giveUp = Clock::now() + std::chrono::seconds(10) +
                      std::chrono::milliseconds(static_cast<int>(packets * kPacketSize / kLineBytesPerMs * 2));
  DevicePacket p;
  while (received < packets && Clock::now() < giveUp) {
    if (!link.TakePacket(p)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (received == 0) first = Clock::now();
    outOfOrder += p[2] != static_cast<uint8_t>(received % kPlaybackImagePackets);
    ++received;
  }
  const double elapsed = MsSince(first);
  DevicePacket stop{};
  stop[0] = kControlSync;
  stop[7] = 0xFF;
  stop[8] = 0x1F;
  link.SendPacket(stop);
  link.Close();

  const double lineMs = (received - 1) * static_cast<double>(kPacketSize) / kLineBytesPerMs;
  std::printf("play-back of %d packets at the line rate: received %d, out of order %d, dropped by the ring %u\n",
              packets, received, outOfOrder, link.DroppedPackets());
  std::printf("  %.0f ms for what the line carries in %.0f ms (%.3f x)\n", elapsed, lineMs, elapsed / lineMs);
  return received == packets && outOfOrder == 0;
}

// Reads a whole number of at least `least` from the argument after `argv[i]`; false when there is none.
bool CountOption(int argc, char** argv, int& i, int least, int& value) {
  if (i + 1 >= argc) return false;
  char* end = nullptr;
  const long parsed = std::strtol(argv[++i], &end, 10);
  if (*end != '\0' || parsed < least || parsed > 1'000'000) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  int playbackPackets = 10'000;
  for (int i = 1; i < argc; ++i) {
    const bool known = (std::strcmp(argv[i], "--runs") == 0 && CountOption(argc, argv, i, 1, runs)) ||
                       (std::strcmp(argv[i], "--playback-packets") == 0 &&
                        CountOption(argc, argv, i, 2, playbackPackets));
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!known) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  const bool timed = TimeTransfers(runs);
  const bool keptUp = CheckReaderKeepsUp(playbackPackets);
  return timed && keptUp ? 0 : 1;
}
