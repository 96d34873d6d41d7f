#pragma once
// The PMT of a program whose PMT the device does not generate: the one its input carries at its PMT
// PID, with the PCR PID and the elementary PIDs rewritten through the program's map, the streams the
// map does not carry removed, and a new CRC.

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

// The rewritten packet, or nullopt when `packet` holds no PMT section of `program` that fits it.
std::optional<DevicePacket> RewritePmt(std::span<const uint8_t> packet, const ProgramEntry& program);

// The PMT of each of `programs` (all of one input) found among the first packets of that input's
// capture in one pass, rewritten; nullopt for a program whose PMT is not there (or when the capture
// cannot be read).
std::vector<std::optional<DevicePacket>> FindPassedPmts(const std::filesystem::path& capture,
                                                        const std::vector<const ProgramEntry*>& programs);
