#pragma once
// A file the tool adds lines to (a log it is told to keep): created when missing, never truncated,
// and only a regular file, so a FIFO never blocks the opener and a device is never opened.

#include <filesystem>

#include "sys/RegularFile.h"

// Opens `path` for appending, readable too so a caller can check what it starts with.
OpenedFile OpenAppendFile(const std::filesystem::path& path);
