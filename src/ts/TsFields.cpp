/*
 * Reads and writes the PCR, a 33-bit base at 90 kHz times 300 plus a 9-bit extension, six bytes on
 * from a packet's start. It also measures signed distances on that clock, which wraps at kPcrWrap.
 */
#include "ts/TsFields.h"

namespace {
constexpr std::size_t kPcrAt = 6;  // after the header, adaptation_field_length and the flags
constexpr uint8_t kPcrFlag = 0x10;
}  // namespace

std::optional<int64_t> ReadPcr(std::span<const uint8_t> p) {
  const bool hasAdaptation = (p[3] & 0x20) != 0;
  // An adaptation_field_length of at least 7 covers the flags byte and the six PCR bytes.
  if (!hasAdaptation || p[4] < 7 || (p[5] & kPcrFlag) == 0) return std::nullopt;
  const int64_t base = int64_t{p[kPcrAt]} << 25 | int64_t{p[kPcrAt + 1]} << 17 | int64_t{p[kPcrAt + 2]} << 9 |
                       int64_t{p[kPcrAt + 3]} << 1 | p[kPcrAt + 4] >> 7;
  const int64_t extension = (p[kPcrAt + 4] & 0x01) << 8 | p[kPcrAt + 5];
  return base * 300 + extension;
}

void WritePcr(std::span<uint8_t> p, int64_t pcr) {
  pcr %= kPcrWrap;
  if (pcr < 0) pcr += kPcrWrap;
  const int64_t base = pcr / 300;
  const int64_t extension = pcr % 300;
  p[kPcrAt] = static_cast<uint8_t>(base >> 25);
  p[kPcrAt + 1] = static_cast<uint8_t>(base >> 17);
  p[kPcrAt + 2] = static_cast<uint8_t>(base >> 9);
  p[kPcrAt + 3] = static_cast<uint8_t>(base >> 1);
  // 0x7E sets the six reserved bits between the base and the extension to ones.
  p[kPcrAt + 4] = static_cast<uint8_t>((base & 1) << 7 | 0x7E | extension >> 8);
  p[kPcrAt + 5] = static_cast<uint8_t>(extension & 0xFF);
}

int64_t PcrDistance(int64_t from, int64_t to) {
  int64_t d = (to - from) % kPcrWrap;
  if (d < 0) d += kPcrWrap;
  // From kPcrWrap - 1 to 1 the raw difference wraps, and the result is 2, not a value near
  // -kPcrWrap.
  return d > kPcrWrap / 2 ? d - kPcrWrap : d;
}
