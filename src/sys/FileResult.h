#pragma once
// The outcome of a file operation: the system's error of the first failure, or a refusal of ours,
// so a caller can put the cause ("No such file or directory") beside its own message.

#include <string>

struct stat;

struct FileResult {
  // A path that exists but is a FIFO, a device or a socket: the tool neither waits on nor replaces it.
  static constexpr int kNotRegularFile = -1;

  int error = 0;  // errno of the first failure, kNotRegularFile, or 0 on success

  explicit operator bool() const { return error == 0; }
  // The cause for people ("Permission denied", "not a regular file"); empty on success.
  std::string Reason() const;
};

// Success for a regular file; EISDIR for a folder, kNotRegularFile for anything else.
FileResult RegularFileCheck(const struct stat& info);
