#pragma once
// What the qrmux tests share: running qrmux as a script does (its exit code and both streams apart),
// a sample record on disk, the emulator as a process of its own, and plain captures for the preview.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "config/MuxConfig.h"

struct RunResult {
  int exitCode;     // -1 when qrmux did not exit by itself (a signal ended it)
  std::string out;  // stdout
  std::string err;  // stderr
};

// Runs qrmux (or a copy of it at `executable`) through the shell with the two streams captured
// apart. `limits` is shell text run first (a `ulimit`, for instance).
RunResult Qrmux(const std::string& arguments, const std::string& limits = "",
                const std::string& executable = QRMUX_PATH);

// Two programs on inputs 1 and 3 and a ghost PID on input 2.
std::unique_ptr<MuxConfig> SampleRecord();

// `count` packets cycling through `pids`, continuity counters counting, no PCR (timed by a rate).
void WritePlainCapture(const std::string& path, const std::vector<int>& pids, int count);

// `qrmux emulate --link LINK --unpaced OPTIONS...` until the object goes.
class EmulatorProcess {
 public:
  explicit EmulatorProcess(const std::string& link, const std::vector<std::string>& options = {});
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

 private:
  pid_t pid_;
};

// A folder of the test's own holding sample.MUX (SampleRecord()).
class QrmuxTest : public testing::Test {
 protected:
  void SetUp() override;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  TempDir temp_;
  const std::filesystem::path& dir_ = temp_.path();
};
