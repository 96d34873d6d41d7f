#pragma once
// The PAT: the network entry and one entry per program. Up to 41 programs it is the single section
// of one packet; beyond that it continues in further sections, one packet each.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

// One packet per section, section_number 0 first; the sections carry `psiVersion` (0..31).
std::vector<DevicePacket> BuildPat(const MuxConfig& cfg, int psiVersion);

struct PatContent {
  uint16_t transportStreamId = 0;
  int version = 0;
  int sections = 1;
  std::vector<int16_t> pmtPids;  // in program order, at most the record's 100
};

// The PAT whose first section is the first packet of `packets`, the others following it. The PAT is
// one table: when any of its sections is missing, malformed, not a PAT section or fails its CRC there
// is none, since the packets after it could not be found.
std::optional<PatContent> ReadPat(std::span<const uint8_t> packets);
