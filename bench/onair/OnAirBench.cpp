// The on-air check of a 1 GB capture beside a plain read of it (cat) and the scan of it (qrmux scan
// --seconds 0), and the check's peak memory for an eighth of the length and for the whole: the
// check must read the file as fast as the scan does and its memory must not grow with the stream. The capture is the preview's output of eight programs at
// 200 Mbit/s (PCR adjust on), repeated. Each row is the best of three runs, the file in the page
// cache. The live row sends the eighth's packets, over and over, to loopback at the output rate for
// a minute (a burst each millisecond, as a gateway paces its output) while qrmux onair reads them
// from udp:// on one core: every packet sent must be checked.
// Run: <build>/bin/onair_bench [FOLDER] [--live-seconds N]   (FOLDER: where the captures go; a
// temporary folder by default. N: the live row's length, 60 by default, 0 for none)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildRun.h"
#include "RecordBuilders.h"
#include "UdpSender.h"
#include "config/MuxFile.h"
#include "config/Pacing.h"
#include "image/PsiSection.h"
#include "preview/PreviewMux.h"
#include "ts/TsFields.h"
#include "ts/UdpPacketSource.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPrograms = 8;
constexpr int64_t kOutputRate = 200'000'000;
constexpr int64_t kInputRate = 150'000'000;
constexpr int kInputSeconds = 5;
constexpr int64_t kWholeBytes = int64_t{1} << 30;
constexpr int kRuns = 3;
constexpr int kPcrEveryPackets = 2000;  // about 20 ms at the input rate

// Program k takes input PIDs 0x100 + 2k (video and PCR) and 0x101 + 2k (audio) to 0x200 + the same.
std::unique_ptr<MuxConfig> BenchConfig() {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Bench");
  cfg->A.TransportStreamId = 1;
  for (int k = 0; k < kPrograms; ++k) {
    const auto in = static_cast<int16_t>(0x100 + 2 * k);
    char name[kNameBytes + 1];
    std::snprintf(name, sizeof name, "B%d", k + 1);
    ProgramEntry& p = AddProgram(*cfg, 1, static_cast<int16_t>(0x1000 + k), static_cast<uint16_t>(k + 1), name);
    p.PcrAdjust = 1;
    p.PcrPidIn = p.VideoPidIn = in;
    p.PcrPidOut = p.VideoPidOut = static_cast<int16_t>(in + 0x100);
    p.VideoType = 0;
    p.Audio[0].PidIn = static_cast<int16_t>(in + 1);
    p.Audio[0].PidOut = static_cast<int16_t>(in + 0x101);
  }
  SetPacing(*cfg, PacingForBitRate(kOutputRate, true));
  return cfg;
}

// kInputSeconds at kInputRate: the programs' PIDs in turn, each video PID with a PCR every 20 ms.
void WriteInput(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  const int64_t packets = kInputRate * kInputSeconds / kBitsPerPacket;
  std::vector<int> counters(2 * kPrograms);
  DevicePacket p;
  for (int64_t i = 0; i < packets; ++i) {
    const int stream = static_cast<int>(i % (2 * kPrograms));
    p.fill(0xFF);
    p[0] = kTsSync;
    p[1] = 0;  // no error, no unit start
    SetTsPid(p, 0x100 + stream);
    p[3] = static_cast<uint8_t>(0x10 | (counters[stream]++ & 0x0F));
    if (stream % 2 == 0 && i % kPcrEveryPackets < 2 * kPrograms) {
      p[3] |= 0x20;  // an adaptation field: its flags and the PCR
      p[4] = 7;
      p[5] = 0x10;
      WritePcr(p, i * kBitsPerPacket * kPcrClockHz / kInputRate);
    }
    out.write(reinterpret_cast<const char*>(p.data()), kPacketSize);
  }
}

bool WriteOutput(const MuxConfig& cfg, const fs::path& input, const fs::path& output) {
  std::ofstream out(output, std::ios::binary);
  PreviewOptions options;
  options.inputs = {{1, input, kInputRate}};
  const PreviewReport report = RunPreview(cfg, options, [&out](std::span<const uint8_t> block) {
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return static_cast<bool>(out);
  });
  return report.error.empty() && out.flush();
}

ChildRun BestOf(const std::vector<std::string>& argv) {
  ChildRun best;
  for (int run = 0; run < kRuns; ++run) {
    const ChildRun next = RunOnOneCore(argv, true);
    if (next.exitCode < 0 || next.exitCode > 1) return next;  // 1: findings, at the copies' joins
    if (run == 0 || next.wallSeconds < best.wallSeconds) best = next;
  }
  return best;
}

void PrintRow(const char* what, double megabytes, const ChildRun& run) {
  std::printf("%-28s %9.0f %9.3f %9.0f %9.3f %10.1f %5d\n", what, megabytes, run.wallSeconds,
              megabytes / run.wallSeconds, run.cpuSeconds, static_cast<double>(run.peakRssKb) / 1024, run.exitCode);
}

std::vector<DevicePacket> ReadPackets(const fs::path& path) {
  std::vector<DevicePacket> packets(fs::file_size(path) / kPacketSize);
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(packets.data()), static_cast<std::streamsize>(packets.size() * kPacketSize));
  return packets;
}

struct LiveRun {
  ChildRun run;
  int64_t sent = 0;  // packets
  int64_t sendFailures = 0;
  nlohmann::json report;  // qrmux's summary; null when it printed none
};

// qrmux onair on one core reading udp://127.0.0.1, sent the packets of `capture` over and over at
// `rate` for `seconds`; it reads two seconds more, so the datagrams in flight arrive.
LiveRun MeasureLive(const fs::path& mux, const fs::path& capture, int64_t rate, int seconds, const fs::path& reportPath) {
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t kPacketsPerDatagram = 7;
  SourceAddress loopback;
  loopback.address = kLoopback;
  const uint16_t port = UdpPacketSource(loopback, {.silence = std::chrono::milliseconds(0)}).localPort();
  loopback.port = port;
  LiveRun live;
  std::thread checker([&] {
    live.run = RunOnOneCore({"sh", "-c", "exec \"$0\" onair \"$1\" \"$2\" --duration \"$3\" --json >\"$4\"", QRMUX_PATH,
                             mux.string(), loopback.ToString(), std::to_string(seconds + 2), reportPath.string()});
  });
  if (WaitListening(port, std::chrono::seconds(10))) {
    // Read once qrmux runs: a fork holding them would count them in its peak memory.
    const std::vector<DevicePacket> packets = ReadPackets(capture);
    const UdpSender socket;
    const std::span<const DevicePacket> all(packets);
    const double datagramsPerMs = static_cast<double>(rate) / 1000 / (kPacketsPerDatagram * kBitsPerPacket);
    const auto start = Clock::now();
    auto next = start;
    double due = 0;
    std::size_t at = 0;
    for (int64_t datagrams = 0; next - start < std::chrono::seconds(seconds);) {
      for (due += datagramsPerMs; datagrams < static_cast<int64_t>(due); ++datagrams) {
        if (at + kPacketsPerDatagram > all.size()) at = 0;
        if (!socket.Send(kLoopback, port, PlainDatagram(all.subspan(at, kPacketsPerDatagram)))) ++live.sendFailures;
        at += kPacketsPerDatagram;
        live.sent += kPacketsPerDatagram;
      }
      next += std::chrono::milliseconds(1);
      std::this_thread::sleep_until(next);
    }
  }
  checker.join();
  std::ifstream in(reportPath);
  live.report = nlohmann::json::parse(in, nullptr, false);
  if (live.report.is_discarded()) live.report = nullptr;
  fs::remove(reportPath);
  return live;
}

}  // namespace

int main(int argc, char** argv) {
  int liveSeconds = 60;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--live-seconds") != 0) {
      folders.push_back(argv[i]);
      continue;
    }
    char* end = nullptr;
    liveSeconds = i + 1 < argc ? static_cast<int>(std::strtol(argv[++i], &end, 10)) : -1;
    if (!end || *end != '\0' || liveSeconds < 0 || folders.size() > 1) {
      std::fprintf(stderr, "usage: onair_bench [FOLDER] [--live-seconds N (60; 0: no live row)]\n");
      return 2;
    }
  }
  const bool ownFolder = folders.empty();
  const fs::path folder = ownFolder ? fs::temp_directory_path() / ("qr-onair-bench-" + std::to_string(getpid())) : fs::path(folders[0]);
  fs::create_directories(folder);
  const auto cfg = BenchConfig();
  const fs::path mux = folder / "bench.MUX", input = folder / "in.ts", part = folder / "part.ts", whole = folder / "whole.ts";
  bool made = static_cast<bool>(SaveMuxFile(mux, *cfg));
  if (made) {
    WriteInput(input);
    made = WriteOutput(*cfg, input, part);
    fs::remove(input);
  }
  if (made) {
    const auto partBytes = static_cast<int64_t>(fs::file_size(part));
    std::ofstream out(whole, std::ios::binary);
    for (int64_t written = 0; written < kWholeBytes; written += partBytes) out << std::ifstream(part, std::ios::binary).rdbuf();
    made = static_cast<bool>(out.flush());
  }
  if (!made) {
    std::fprintf(stderr, "onair_bench: the captures could not be made in %s\n", folder.c_str());
    return 1;
  }
  const double partMb = static_cast<double>(fs::file_size(part)) / 1e6;
  const double wholeMb = static_cast<double>(fs::file_size(whole)) / 1e6;
  RunOnOneCore({"cat", whole.string()}, true);  // into the page cache
  std::printf("%-28s %9s %9s %9s %9s %10s %5s\n", "one core, best of 3", "MB", "wall s", "MB/s", "cpu s", "peak MB", "exit");
  PrintRow("cat (whole)", wholeMb, BestOf({"cat", whole.string()}));
  PrintRow("qrmux scan (whole)", wholeMb, BestOf({QRMUX_PATH, "scan", "--input", "1=" + whole.string(), "--seconds", "0"}));
  PrintRow("qrmux onair (whole)", wholeMb, BestOf({QRMUX_PATH, "onair", mux.string(), whole.string()}));
  PrintRow("qrmux onair (an eighth)", partMb, BestOf({QRMUX_PATH, "onair", mux.string(), part.string()}));
  int exitCode = 0;
  if (liveSeconds > 0) {
    const LiveRun live = MeasureLive(mux, part, BitRateFromPacing(ActivePacing(*cfg)), liveSeconds, folder / "live.json");
    const char* row = "qrmux onair (udp, one run)";
    if (live.report.is_null()) {
      PrintRow(row, 0, live.run);
      std::printf("\nlive: no report from qrmux onair (exit %d)\n", live.run.exitCode);
      exitCode = 1;
    } else {
      const int64_t checked = live.report["packets"].get<int64_t>();
      PrintRow(row, static_cast<double>(checked) * kPacketSize / 1e6, live.run);
      const nlohmann::json& network = live.report["network"];
      std::printf("\nlive, %d s at %.0f Mbit/s: %lld packets sent (%lld datagrams failed to send), %lld checked; "
                  "%lld datagrams dropped by this machine, %lld foreign\n",
                  liveSeconds, static_cast<double>(BitRateFromPacing(ActivePacing(*cfg))) / 1e6,
                  static_cast<long long>(live.sent), static_cast<long long>(live.sendFailures), static_cast<long long>(checked),
                  static_cast<long long>(network.value("dropped_datagrams", int64_t{-1})),
                  static_cast<long long>(network.value("foreign_datagrams", int64_t{-1})));
      const bool allChecked = checked == live.sent && live.sendFailures == 0;
      std::printf("%s\n", allChecked ? "every packet sent was checked" : "PACKETS WERE LOST");
      exitCode = allChecked ? 0 : 1;
    }
  }
  if (ownFolder) fs::remove_all(folder);
  else fs::remove(whole);  // the part and the configuration stay, to be checked by hand
  return exitCode;
}
