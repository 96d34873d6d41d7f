#pragma once
// The PCR of the adaptation field, which the preview reads and rewrites, and its clock; the header
// fields come from image/TsHeader.h.

#include <cstdint>
#include <optional>
#include <span>

#include "image/DevicePacket.h"
#include "image/TsHeader.h"

inline constexpr int64_t kPcrClockHz = 27'000'000;
inline constexpr int64_t kPcrWrap = (int64_t{1} << 33) * 300;  // base 33 bits at 90 kHz, extension 300
inline constexpr int kBitsPerPacket = static_cast<int>(kPacketSize) * 8;
// Successive PCRs of one PID further apart than this, or running backwards, mark a clock
// discontinuity (a capture spliced from two, a new source on the input).
inline constexpr int64_t kLongestPcrGap = kPcrClockHz;

// The PCR in 27 MHz units, when the packet's adaptation field carries one.
std::optional<int64_t> ReadPcr(std::span<const uint8_t> p);
// Overwrites the PCR the packet carries (ReadPcr must have found one).
void WritePcr(std::span<uint8_t> p, int64_t pcr);
// The signed distance from `from` to `to` on the PCR's wrapping clock, nearest way round.
int64_t PcrDistance(int64_t from, int64_t to);
// Whether `next` follows `previous` on one clock, without a discontinuity between them.
inline bool PcrContinues(int64_t previous, int64_t next) {
  const int64_t step = PcrDistance(previous, next);
  return step > 0 && step <= kLongestPcrGap;
}
