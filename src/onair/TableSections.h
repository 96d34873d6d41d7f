#pragma once
// The sections of the device's tables, as the configuration's image announces them and as they are
// seen on air, kept by what identifies a section: its PID, table_id, table_id_extension and
// section_number. On air, the last whole section of each is kept.

#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "config/MuxConfig.h"

struct SectionKey {
  int pid = 0;
  uint8_t tableId = 0;
  uint16_t extension = 0;
  uint8_t number = 0;
  auto operator<=>(const SectionKey&) const = default;
};

using SectionBytes = std::vector<uint8_t>;  // from table_id to the CRC
using SectionMap = std::map<SectionKey, SectionBytes>;

// The key of a long-form section (eight bytes at least) on `pid`.
SectionKey KeyOf(int pid, std::span<const uint8_t> section);

// The sections of `cfg`'s PAT, NIT, SDT and generated PMTs, as `qrmux tables` writes them.
SectionMap ExpectedSections(const MuxConfig& cfg);

// Whether two sections carry the same: every byte but the version number and the CRC, which
// follows from them.
bool SameButVersion(std::span<const uint8_t> a, std::span<const uint8_t> b);
