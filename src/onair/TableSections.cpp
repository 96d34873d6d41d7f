/*
 * Runs the configuration's table stream through one SectionReader per PID to collect the announced
 * sections by key, and compares two sections while ignoring their version number and CRC.
 */
#include "onair/TableSections.h"

#include <algorithm>

#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "image/TsHeader.h"
#include "ts/SectionReader.h"

namespace {
constexpr std::size_t kVersionByteAt = 5;
constexpr uint8_t kVersionBits = 0x3E;
constexpr std::size_t kShortestSection = 12;  // the long form's header and CRC
}  // namespace

SectionKey KeyOf(int pid, std::span<const uint8_t> section) {
  return {pid, section[0], static_cast<uint16_t>(section[3] << 8 | section[4]), section[6]};
}

SectionMap ExpectedSections(const MuxConfig& cfg) {
  SectionMap sections;
  std::map<int, SectionReader> readers;
  for (const DevicePacket& packet : BuildTableStream(cfg, 0, 1)) {
    const int pid = TsPid(packet);
    readers[pid].Push(packet, [&](std::span<const uint8_t> section) {
      // A section repeated under the same key replaces the earlier copy.
      sections[KeyOf(pid, section)].assign(section.begin(), section.end());
    });
  }
  return sections;
}

bool SameButVersion(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size() || a.size() < kShortestSection) return false;
  const std::size_t body = a.size() - kCrcSize;
  // Byte 5 is compared with only version_number masked out, so its other bits still count; the
  // last kCrcSize bytes are skipped.
  return std::equal(a.begin(), a.begin() + kVersionByteAt, b.begin()) &&
         (a[kVersionByteAt] & ~kVersionBits) == (b[kVersionByteAt] & ~kVersionBits) &&
         std::equal(a.begin() + kVersionByteAt + 1, a.begin() + body, b.begin() + kVersionByteAt + 1);
}
