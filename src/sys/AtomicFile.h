#pragma once
// Replaces a file whole or not at all: the bytes go to a new temporary file beside the target,
// which is synced, closed and renamed over the target only when every step succeeded. A failure at
// any step leaves the previous file as it was and removes the temporary file.
//
// The temporary file is created exclusively under a name nobody else holds, so a link planted
// beside the target is never followed. The target must be a regular file or absent: a folder,
// FIFO, device or socket is refused before anything is written. A symbolic link to a regular file
// is followed: the file it names is replaced and the link stays. A replaced file keeps its
// permission bits; a new one gets 0666 less the umask.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include <sys/types.h>

#include "sys/FileResult.h"
#include "sys/OwnedFd.h"

class AtomicFileWriter {
 public:
  // Checks the target and creates the temporary file; result() tells whether that worked.
  explicit AtomicFileWriter(const std::filesystem::path& target);
  // Removes the temporary file unless Commit() renamed it over the target. A signal that ends the
  // process meanwhile removes it too, once RemoveTemporaryFilesOnSignals() is installed.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends the bytes; false once any step has failed (the first failure is kept).
  bool Write(std::span<const uint8_t> bytes);
  // Syncs, closes and renames the temporary file over the target. The first failure of the whole
  // write, when there was one; the target is then untouched.
  FileResult Commit();
  const FileResult& result() const { return result_; }

 private:
  void Fail(int error);
  // Resolves a link, refuses what cannot be replaced, creates the temporary file.
  void Begin();
  // The file's mode stays 0666 less the umask unless a replaced file's mode is to be kept.
  void CreateTemporary(std::optional<mode_t> keptMode);
  void RemoveTemporary();

  std::filesystem::path target_;     // the regular file to replace (what a link names)
  std::filesystem::path temporary_;  // empty until created, and again once renamed or removed
  int cleanupSlot_ = -1;             // where a signal handler finds `temporary_` to remove it
  OwnedFd fd_;
  FileResult result_;
};

// The whole of `bytes` as the new contents of `target`, as AtomicFileWriter writes them.
FileResult WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);
