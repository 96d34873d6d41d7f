#pragma once
// .MUX files (the raw record, 13880 bytes) and the port file (the COM number, 2 bytes LE).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "config/MuxConfig.h"
#include "sys/FileResult.h"

enum class MuxLoadResult {
  Loaded,
  CannotOpen,  // "Cannot open input file.": missing, unreadable, or not a regular file
  Corrupted,   // "File corrupted!": wrong size or counts out of range; the record is untouched
};

MuxLoadResult LoadMuxFile(const std::filesystem::path& path, MuxConfig& cfg);

// The record the bytes of a .MUX file hold; Corrupted, and `cfg` untouched, when they hold none.
MuxLoadResult RecordFromMuxBytes(std::span<const uint8_t> bytes, MuxConfig& cfg);
// The bytes of the .MUX file of a record, as SaveMuxFile writes them: the record itself, whose
// layout is the file's.
std::span<const uint8_t> MuxFileBytes(const MuxConfig& cfg);

// Writes the record to the file whole or not at all (AtomicFileWriter), so a failed save never
// destroys the previous file. The first open, write, sync, close or rename error on failure.
FileResult SaveMuxFile(const std::filesystem::path& path, const MuxConfig& cfg);

// nullopt when the file cannot be read or is no regular file (a FIFO there is not waited on).
std::optional<int16_t> ReadPortFile(const std::filesystem::path& path);
FileResult WritePortFile(const std::filesystem::path& path, int16_t port);
