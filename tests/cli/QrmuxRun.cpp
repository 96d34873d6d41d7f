/*
 * Runs qrmux through the shell with its two streams captured apart, and builds the fixtures the
 * qrmux tests share. Each run redirects stdout and stderr into two temporary files, reads them
 * back and removes them. SampleRecord builds two programs on inputs 1 and 3 and a ghost PID on
 * input 2. WritePlainCapture writes cycling-PID captures. EmulatorProcess runs `qrmux emulate` as
 * a child process and ends it with SIGTERM when the object goes. QrmuxTest::SetUp saves that
 * record as sample.MUX, so every test starts with one in its own folder.
 */
#include "QrmuxRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "CaptureBuilders.h"
#include "config/Cp1252.h"
#include "config/MuxFile.h"
#include "config/Pacing.h"

namespace fs = std::filesystem;

RunResult Qrmux(const std::string& arguments, const std::string& limits, const std::string& executable) {
  static std::atomic<int> runs{0};
  // The process id plus a counter that only goes up keeps the two capture files of concurrent runs
  // apart. Concurrent runs happen when a test sends from two threads with std::async.
  const std::string run = std::to_string(::getpid()) + "-" + std::to_string(++runs);
  const fs::path out = fs::temp_directory_path() / ("qrmux-out-" + run);
  const fs::path err = fs::temp_directory_path() / ("qrmux-err-" + run);
  const std::string command = limits + " " + executable + " " + arguments + " >" + out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  // A status that is not a normal exit, such as a signal ending the shell, becomes -1. Both files
  // are read before they are removed.
  RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
  fs::remove(out);
  fs::remove(err);
  return result;
}

std::unique_ptr<MuxConfig> SampleRecord() {
  auto cfg = std::make_unique<MuxConfig>();
  StoreName(cfg->A.NetworkName, 10, 10, *Utf8ToCp1252("Rede São"));
  cfg->A.TransportStreamId = 5;
  cfg->A.ProgramCount = 2;
  for (int k = 0; k < 2; ++k) {
    // Program k takes base + 10·k. Program 1 gets PMT 256, PCR and video 101 → 201, and audio 102
    // → 202. Program 2 gets 266, 111 → 211 and 112 → 212.
    const auto pid = [k](int base) { return static_cast<int16_t>(base + 10 * k); };
    cfg->A.InputOfProgram[k] = static_cast<int16_t>(1 + 2 * k);
    cfg->A.PmtPidOfProgram[k] = pid(256);
    ServiceEntry& s = cfg->A.Services[k];
    s.ServiceId = static_cast<uint16_t>(100 + k);
    s.EitPresentFollowing = 1;
    StoreName(s.ServiceName, 10, 10, "Canal " + std::to_string(k + 1));
    StoreName(s.ProviderName, 10, 10, "Rede");
    ProgramEntry& p = cfg->A.Programs[k];
    p.PmtPid = pid(256);
    p.ServiceId = s.ServiceId;
    p.PcrPidIn = p.VideoPidIn = pid(101);
    p.PcrPidOut = p.VideoPidOut = pid(201);
    p.Audio[0] = {4, pid(102), pid(202), 0, 0};
    for (int j = 1; j < 4; ++j) p.Audio[j] = {0, kNoPid, kNoPid, 0, 0};
    for (DataStream& d : p.Data) d = {0, kNoPid, kNoPid, 0, 0, {}, 0};
    p.PcrAdjust = 1;
    p.GeneratePmt = 1;
  }
  const Pacing pacing = ComputePacing("38001122", true);
  StorePacing(cfg->A.NetworkParams, pacing);
  StorePacing(cfg->B.NetworkParamsCopy, pacing);
  cfg->A.NetworkParams.BitRate = cfg->B.NetworkParamsCopy.BitRate = 38000000;
  cfg->B.GhostTable = {};
  cfg->B.GhostTable.PidIn[0] = 300;
  cfg->B.GhostTable.PidOut[0] = 400;
  cfg->B.GhostTable.Input[0] = 2;
  cfg->B.GhostTable.Count = 1;
  return cfg;
}

void WritePlainCapture(const std::string& path, const std::vector<int>& pids, int count) {
  std::vector<DevicePacket> packets;
  for (int i = 0; i < count; ++i) packets.push_back(TsPacket(pids[static_cast<std::size_t>(i) % pids.size()], i));
  WriteCapture(path, packets);
}

EmulatorProcess::EmulatorProcess(const std::string& link, const std::vector<std::string>& options) {
  std::vector<std::string> words = {QRMUX_PATH, "emulate", "--link", link, "--unpaced"};
  words.insert(words.end(), options.begin(), options.end());
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(QRMUX_PATH, argv.data());
    _exit(127);
  }
  // Waits at most 200 × 10 ms = 2 s for the emulator's link to appear, then returns either way. A
  // test that needs the link checks for it itself.
  for (int i = 0; i < 200 && !fs::is_symlink(link); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

EmulatorProcess::~EmulatorProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

void QrmuxTest::SetUp() { ASSERT_TRUE(SaveMuxFile(Path("sample.MUX"), *SampleRecord())); }
