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

// The packets that carry `payload` (a pointer_field, then sections back to back) on `pid`: the
// first with the unit-start flag and, when `stuffing` > 0, an adaptation field of that many bytes of
// stuffing before the payload (as some multiplexers fill every table packet); then continuation
// packets; the last padded with 0xFF. Counters run from 0.
std::vector<DevicePacket> PsiPackets(int pid, std::span<const uint8_t> payload, std::size_t stuffing = 0);

// A long-form section: table_id, section_length, `extension`, version (current), its number and the
// last of its table (0 of 0 unless given), `body`, then its CRC-32.
std::vector<uint8_t> LongSection(uint8_t tableId, uint16_t extension, std::span<const uint8_t> body, int version = 0,
                                 uint8_t sectionNumber = 0, uint8_t lastSectionNumber = 0);

// The rate of the captures Capture makes.
inline constexpr int64_t kCaptureRate = 1'000'000;

struct StreamSpec {
  int pid;
  int every;  // one packet of this PID in every `every` packets of the capture
};

// `packets` packets at kCaptureRate: a PCR on `pcrPid` every 20 packets (about 30 ms), the given
// streams interleaved, the rest null packets. The PCR starts at `pcrStart`.
std::vector<DevicePacket> Capture(int packets, int pcrPid, const std::vector<StreamSpec>& streams,
                                  int64_t pcrStart = 1'000'000);

// Creates or replaces the capture file with the packets back to back.
void WriteCapture(const std::filesystem::path& path, const std::vector<DevicePacket>& packets);

// How many of the whole packets in `stream` are on `pid`.
int PacketsOnPid(std::span<const uint8_t> stream, int pid);
