/*
 * Loads and saves the .MUX record and the two-byte port file. A load reads the file, checks its
 * length and two counts on a local copy, and only then overwrites the caller's record, so a
 * refused file leaves it as it was. A save writes the record's own bytes through an atomic file
 * write.
 */
#include "config/MuxFile.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "sys/AtomicFile.h"
#include "sys/InputFile.h"

namespace {

constexpr std::size_t kPortFileSize = 2;

}  // namespace

MuxLoadResult LoadMuxFile(const std::filesystem::path& path, MuxConfig& cfg) {
  // One byte past the record is read, so a longer file is recognised as foreign.
  const InputBytes input = ReadInputFile(path, kMuxFileSize + 1);
  // Only a failed read gives CannotOpen; a file of any wrong length still reaches
  // RecordFromMuxBytes and comes back Corrupted.
  if (!input.result) return MuxLoadResult::CannotOpen;
  return RecordFromMuxBytes(input.bytes, cfg);
}

MuxLoadResult RecordFromMuxBytes(std::span<const uint8_t> bytes, MuxConfig& cfg) {
  // Shorter and longer inputs both fail here; a file longer than the record arrives from
  // LoadMuxFile with exactly kMuxFileSize + 1 bytes.
  if (bytes.size() != kMuxFileSize) return MuxLoadResult::Corrupted;
  MuxConfig incoming;
  // Copying into a local first is what keeps `cfg` unchanged when a count is refused below.
  std::memcpy(&incoming, bytes.data(), kMuxFileSize);
  if (incoming.A.ProgramCount < 0 || incoming.A.ProgramCount > kMaxPrograms || incoming.B.GhostTable.Count < 0 ||
      incoming.B.GhostTable.Count > kMaxGhostEntries)
    return MuxLoadResult::Corrupted;
  cfg = incoming;
  return MuxLoadResult::Loaded;
}

std::span<const uint8_t> MuxFileBytes(const MuxConfig& cfg) {
  // The span points into `cfg` itself, so it stays valid only while that record lives.
  return {reinterpret_cast<const uint8_t*>(&cfg), kMuxFileSize};
}

FileResult SaveMuxFile(const std::filesystem::path& path, const MuxConfig& cfg) {
  return WriteFileAtomically(path, MuxFileBytes(cfg));
}

std::optional<int16_t> ReadPortFile(const std::filesystem::path& path) {
  const InputBytes input = ReadInputFile(path, kPortFileSize);
  if (!input.result) return std::nullopt;
  // A file shorter than two bytes gives what it holds, the rest zero.
  uint8_t bytes[kPortFileSize] = {0, 0};
  std::copy(input.bytes.begin(), input.bytes.end(), bytes);
  // Low byte first: bytes 03 00 give 3, and FF FF give -1 once narrowed to int16_t.
  return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

FileResult WritePortFile(const std::filesystem::path& path, int16_t port) {
  // Port 3 is written as 03 00, the order ReadPortFile reads back.
  const uint8_t bytes[kPortFileSize] = {static_cast<uint8_t>(port & 0xFF), static_cast<uint8_t>((port >> 8) & 0xFF)};
  return WriteFileAtomically(path, bytes);
}
