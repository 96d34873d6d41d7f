#pragma once
// What the file tests need: a temporary folder of their own, whole-file reads and writes, and ways to
// make a file system misbehave without root: a full disk (the file-size limit, which fails writes
// past it with EFBIG as a full disk fails them with ENOSPC), FIFOs, and a bound on calls that must
// not block.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file (nothing when it cannot be read).
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::string FileText(const std::filesystem::path& path);
// Creates or replaces the file with exactly `bytes`.
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Writes past `bytes` in any file fail while this lives (SIGXFSZ ignored, so they fail with EFBIG).
class FullDiskAfter {
 public:
  explicit FullDiskAfter(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FullDiskAfter() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FullDiskAfter(const FullDiskAfter&) = delete;
  FullDiskAfter& operator=(const FullDiskAfter&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

inline std::filesystem::path MakeFifo(const std::filesystem::path& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

// Runs `call`, which may read the FIFO at `fifo`. True when it returned within two seconds; when it
// hangs instead, the FIFO is fed bytes and closed until the reader has what it waits for and the
// test goes on.
inline bool ReturnsWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& call) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) continue;
    static const char kFeed[4096] = {};
    [[maybe_unused]] const ssize_t fed = write(writer, kFeed, sizeof kFeed);
    close(writer);
  }
  return false;
}
