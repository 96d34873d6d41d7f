#pragma once
// An exclusive advisory lock (flock) on a lock file, held until the object goes. Every open of the
// file competes, so two holders in one process exclude each other just as two processes do.

#include <filesystem>

#include "sys/FileResult.h"
#include "sys/OwnedFd.h"

class LockFile {
 public:
  // Opens the lock file, creating it when missing (a link at its name is not followed).
  explicit LockFile(const std::filesystem::path& path);
  // Whether the file could be opened; TryLock() fails without it.
  const FileResult& result() const { return result_; }
  // True when this object holds the lock, now or from an earlier call; never waits.
  bool TryLock();

 private:
  OwnedFd fd_;
  FileResult result_;
  bool held_ = false;
};
