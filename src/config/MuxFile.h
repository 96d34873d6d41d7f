#pragma once
// .MUX files (the raw record, 13880 bytes) and the port file (the COM number, 2 bytes LE).

#include <cstdint>
#include <filesystem>
#include <optional>

#include "config/MuxConfig.h"
#include "sys/FileResult.h"

enum class MuxLoadResult {
  Loaded,
  CannotOpen,  // "Cannot open input file.": missing, unreadable, or not a regular file
  Corrupted,   // "File corrupted!": wrong size or counts out of range; the record is untouched
};

// `cause`, when given, receives why a file could not be opened.
MuxLoadResult LoadMuxFile(const std::filesystem::path& path, MuxConfig& cfg, FileResult* cause = nullptr);

// Writes both blocks to the file whole or not at all (AtomicFileWriter), so a failed save never
// destroys the previous file. The first open, write, sync, close or rename error on failure.
FileResult SaveMuxFile(const std::filesystem::path& path, const MuxConfig& cfg);

// nullopt when the file cannot be read or is no regular file (a FIFO there is not waited on).
std::optional<int16_t> ReadPortFile(const std::filesystem::path& path);
FileResult WritePortFile(const std::filesystem::path& path, int16_t port);
