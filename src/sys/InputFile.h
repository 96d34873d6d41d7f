#pragma once
// Reading a file the tool is given (a record, an image, the port file) without trusting what it
// is: only a regular file is read, and only up to a bound, so a FIFO never blocks, a device is never
// opened, and /dev/zero or a huge file cannot exhaust memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "sys/FileResult.h"

struct InputBytes {
  FileResult result;
  std::vector<uint8_t> bytes;  // what was read; empty after a failure
};

// The first `limit` bytes of a regular file (all of a shorter one). A folder gives EISDIR; a FIFO,
// device or socket is refused as not a regular file without being opened.
InputBytes ReadInputFile(const std::filesystem::path& path, std::size_t limit);
