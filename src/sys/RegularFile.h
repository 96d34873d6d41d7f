#pragma once
// Opening a file the tool is given only when it is a regular file: a FIFO never blocks the opener
// and a device is never opened.

#include <filesystem>

#include "sys/FileResult.h"
#include "sys/OwnedFd.h"

// An open file, or why there is none.
struct OpenedFile {
  FileResult result;
  OwnedFd fd;  // open only when `result` is success
};

// Opens `path` with `flags` (O_RDONLY, O_RDWR | O_APPEND | O_CREAT, ...). A folder gives EISDIR; a
// FIFO, device or socket is refused as not a regular file without being opened. A missing file is
// an error unless `flags` creates it (0666 less the umask).
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags);
