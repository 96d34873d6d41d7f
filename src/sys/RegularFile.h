#pragma once
// Opening a file the tool is given only when it is a regular file: a FIFO never blocks the opener
// and a device is never opened.

#include <filesystem>

#include "sys/FileResult.h"
#include "sys/OwnedFd.h"

// Opens `path` with `flags` (O_RDONLY, O_RDWR | O_APPEND | O_CREAT, ...) into `file`. A folder gives
// EISDIR; a FIFO, device or socket is refused as not a regular file without being opened. A missing
// file is an error unless `flags` creates it (0666 less the umask). On failure `file` is left as it
// was.
FileResult OpenRegularFile(const std::filesystem::path& path, int flags, OwnedFd& file);
