#pragma once
// A file the tool adds lines to (a log it is told to keep): created when missing, never truncated,
// and only a regular file, so a FIFO never blocks the opener and a device is never opened.

#include <filesystem>

#include "sys/FileResult.h"
#include "sys/OwnedFd.h"

// Opens `path` for appending into `file`, readable too so a caller can check what it starts with;
// on failure `file` is left as it was.
FileResult OpenAppendFile(const std::filesystem::path& path, OwnedFd& file);
