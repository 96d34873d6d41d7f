// The scan of four whole captures (qrmux scan --seconds 0) beside `cat` reading the same files on
// the same core, and the peak memory of the scan for two capture lengths, which should not differ.
// The captures are written here: 20 programs (PCR on the video, 25 times a second each), their
// tables ten times a second, 37.6 Mbit/s, continuity counters and PCRs running on across the file.
// Each row is the best of three runs, after one read that brings the files into the page cache; the
// peak memory of cat shows the floor every child starts from.
// Run: <build>/bin/scan_bench [FOLDER]   (FOLDER: where the captures go; under the build tree by default)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildRun.h"
#include "RecordBuilders.h"
#include "config/MuxConfig.h"
#include "config/Pacing.h"
#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "image/TsHeader.h"
#include "ts/TsFields.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPrograms = 20;
constexpr int kPacketsPerSecond = 25'000;  // 37.6 Mbit/s
constexpr int64_t kPacketTicks = kPcrClockHz / kPacketsPerSecond;
constexpr int kTablePeriod = kPacketsPerSecond / 10;
constexpr int kPcrPeriod = kPacketsPerSecond / 25;
constexpr int kRuns = 3;
constexpr int kInputs = 4;

// A payload-only packet on `pid`, stuffed; the same with an adaptation field for a PCR, written later.
DevicePacket PlainPacket(int pid) {
  DevicePacket p;
  StartTablePacket(p, static_cast<int16_t>(pid), false);
  return p;
}
DevicePacket PcrPacketOn(int pid) {
  DevicePacket p = PlainPacket(pid);
  p[3] = static_cast<uint8_t>(0x30 | (p[3] & 0x0F));  // adaptation field and payload
  p[4] = 7;                                           // the flags and the PCR
  p[5] = 0x10;                                        // PCR_flag
  return p;
}

int VideoPid(int program) { return 0x100 + 2 * program; }
int AudioPid(int program) { return 0x101 + 2 * program; }

// One second of the capture and which of its packets carry a PCR.
struct Block {
  std::vector<DevicePacket> packets;
  std::vector<bool> pcr;
};

Block OneSecond() {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Bench");
  cfg->A.TransportStreamId = 1;
  for (int program = 0; program < kPrograms; ++program) {
    char name[kNameBytes + 1];
    std::snprintf(name, sizeof name, "S%d", program + 1);
    ProgramEntry& p = AddProgram(*cfg, 1, static_cast<int16_t>(0x1000 + program), static_cast<uint16_t>(program + 1),
                                 name);
    p.PcrPidIn = p.VideoPidIn = p.PcrPidOut = p.VideoPidOut = static_cast<int16_t>(VideoPid(program));
    p.VideoType = 0;
    p.Audio[0].PidIn = p.Audio[0].PidOut = static_cast<int16_t>(AudioPid(program));
  }
  SetPacing(*cfg, PacingForBitRate(40'000'000, true));
  const std::vector<DevicePacket> tables = BuildTableStream(*cfg, 1, 1);

  Block block;
  for (int i = 0; i < kPacketsPerSecond; ++i) {
    const int program = i / 25 % kPrograms, slot = i % 25;
    const int pcrProgram = (i % kPcrPeriod) / (kPcrPeriod / kPrograms);
    const bool pcr = i % (kPcrPeriod / kPrograms) == 0 && pcrProgram < kPrograms;
    if (i % kTablePeriod < static_cast<int>(tables.size()))
      block.packets.push_back(tables[static_cast<std::size_t>(i % kTablePeriod)]);
    else if (pcr)
      block.packets.push_back(PcrPacketOn(VideoPid(pcrProgram)));
    else if (slot < 18)
      block.packets.push_back(PlainPacket(VideoPid(program)));
    else if (slot < 21)
      block.packets.push_back(PlainPacket(AudioPid(program)));
    else
      block.packets.push_back(PlainPacket(kNullPid));
    block.pcr.push_back(pcr && i % kTablePeriod >= static_cast<int>(tables.size()));
  }
  return block;
}

// Writes `seconds` of the block, counters and PCRs running on from one second to the next.
bool WriteCapture(const fs::path& path, const Block& block, int seconds) {
  std::ofstream out(path, std::ios::binary);
  std::vector<int> counters(kPidCount, 0);
  std::vector<uint8_t> buffer(block.packets.size() * kPacketSize);
  for (int second = 0; second < seconds; ++second) {
    for (std::size_t i = 0; i < block.packets.size(); ++i) {
      const std::span<uint8_t> p(buffer.data() + i * kPacketSize, kPacketSize);
      std::memcpy(p.data(), block.packets[i].data(), kPacketSize);
      SetContinuity(p, counters[static_cast<std::size_t>(TsPid(p))]++);
      if (block.pcr[i]) WritePcr(p, (int64_t{second} * kPacketsPerSecond + static_cast<int64_t>(i)) * kPacketTicks);
    }
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  }
  return static_cast<bool>(out.flush());
}

// Whether the scan of `capture` read all its `packets` and found every program with its name (the
// record's names, padded to their ten characters).
bool ScanFoundAll(const fs::path& capture, int64_t packets) {
  const std::string command = std::string(QRMUX_PATH) + " scan --seconds 0 --json --input 1='" + capture.string() + "'";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return false;
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) text.append(chunk, got);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return false;
  const nlohmann::json& input = document["inputs"][0];
  return input["packets"] == packets && input["services"].size() == kPrograms &&
         input["services"][kPrograms - 1]["name"].get<std::string>().starts_with("S" + std::to_string(kPrograms)) &&
         input["damaged_sections"] == 0;
}

ChildRun BestOf(const std::vector<std::string>& argv) {
  ChildRun best;
  for (int run = 0; run < kRuns; ++run) {
    const ChildRun next = RunOnOneCore(argv, true);
    if (!next.ok) return next;
    if (run == 0 || next.wallSeconds < best.wallSeconds) best = next;
  }
  return best;
}

void PrintRow(const char* tool, int seconds, double inputMb, const ChildRun& run) {
  char label[64];
  std::snprintf(label, sizeof label, "%s, %d s x %d", tool, seconds, kInputs);
  std::printf("| %-22s | %8.0f | %8.2f | %8.2f | %9.0f | %8.1f |%s\n", label, inputMb, run.wallSeconds,
              run.cpuSeconds, inputMb / run.wallSeconds, static_cast<double>(run.peakRssKb) / 1024.0,
              run.ok ? "" : " FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  // The captures are written by a child of this program: a child's peak memory counts its parent's
  // as it was when the child started, so the parent of the timed runs stays small.
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
    return WriteCapture(argv[2], OneSecond(), std::atoi(argv[3])) ? 0 : 2;

  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(QR_SCAN_BENCH_DIR);
  fs::create_directories(folder);
  const std::string self = fs::canonical("/proc/self/exe").string();
  const double secondMb = static_cast<double>(kPacketsPerSecond * kPacketSize) / 1e6;
  std::printf("| %-22s | %8s | %8s | %8s | %9s | %8s |\n", "tool", "input MB", "wall s", "CPU s", "MB/s wall",
              "peak MB");
  std::printf("|------------------------|----------|----------|----------|-----------|----------|\n");
  for (const int megabytes : {100, 1000}) {
    const int seconds = static_cast<int>(megabytes / secondMb);
    std::vector<std::string> cat{"cat"}, scan{QRMUX_PATH, "scan", "--seconds", "0"};
    for (int input = 1; input <= kInputs; ++input) {
      const fs::path capture = folder / ("in" + std::to_string(input) + ".ts");
      if (!RunOnOneCore({self, "--write", capture.string(), std::to_string(seconds)}).ok) {
        std::fprintf(stderr, "could not write %s\n", capture.c_str());
        return 2;
      }
      cat.push_back(capture.string());
      scan.insert(scan.end(), {"--input", std::to_string(input) + "=" + capture.string()});
    }
    RunOnOneCore(cat, true);  // into the page cache
    if (!ScanFoundAll(folder / "in1.ts", int64_t{seconds} * kPacketsPerSecond)) {
      std::fprintf(stderr, "the scan of %s did not find what it holds\n", (folder / "in1.ts").c_str());
      return 1;
    }
    const double inputMb = kInputs * seconds * secondMb;
    const ChildRun reading = BestOf(cat), scanning = BestOf(scan);
    PrintRow("cat", seconds, inputMb, reading);
    PrintRow("qrmux scan", seconds, inputMb, scanning);
    std::printf("| scan / cat              |          | %7.2fx | %7.2fx |           |          |\n",
                scanning.wallSeconds / reading.wallSeconds, scanning.cpuSeconds / reading.cpuSeconds);
  }
  fs::remove_all(folder);
  return 0;
}
