#pragma once
// Hand-made input captures for the preview's tests: packets whose every byte is known, so that what
// the preview makes of them can be checked packet by packet.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "image/DevicePacket.h"

// A payload-only packet on `pid`, stuffed with 0xFF, with continuity counter `counter` (its low four bits).
DevicePacket TsPacket(int pid, int counter);
// The same with an adaptation field that carries `pcr` (27 MHz units) before the payload.
DevicePacket PcrPacket(int pid, int counter, int64_t pcr);

// Creates or replaces the capture file with the packets back to back.
void WriteCapture(const std::filesystem::path& path, const std::vector<DevicePacket>& packets);

// How many of the whole packets in `stream` are on `pid`.
int PacketsOnPid(std::span<const uint8_t> stream, int pid);
