#pragma once
// The PMT of a program whose PMT the device does not generate: the one its input carries at its PMT
// PID, with the PCR PID and the elementary PIDs rewritten through the program's map, the streams the
// map does not carry removed, and a new CRC.

#include <filesystem>
#include <span>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

// The packets of the rewritten PMT on the program's PMT PID (one unless the section outgrows a
// packet), or none when `section` (from table_id to CRC, its CRC checked) is no PMT of `program`
// or its stream loop does not parse.
std::vector<DevicePacket> RewritePmt(std::span<const uint8_t> section, const ProgramEntry& program);

// The PMT of each of `programs` (all of one input) found among the first packets of that input's
// capture in one pass, rewritten; none for a program whose PMT is not there (or when the capture
// cannot be read).
std::vector<std::vector<DevicePacket>> FindPassedPmts(const std::filesystem::path& capture,
                                                      const std::vector<const ProgramEntry*>& programs);
