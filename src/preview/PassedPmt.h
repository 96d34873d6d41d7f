#pragma once
// The PMT of a program whose PMT the device does not generate: the one its input carries at its PMT
// PID, with the PCR PID and the elementary PIDs rewritten through the program's map, the streams the
// map does not carry removed, and a new CRC.

#include <filesystem>
#include <optional>
#include <span>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

// The rewritten packet, or nullopt when `packet` holds no PMT section of `program` that fits it.
std::optional<DevicePacket> RewritePmt(std::span<const uint8_t> packet, const ProgramEntry& program);

// The program's PMT found among the first packets of its input's capture, rewritten; nullopt when
// there is none (or the capture cannot be read).
std::optional<DevicePacket> FindPassedPmt(const std::filesystem::path& capture, const ProgramEntry& program);
