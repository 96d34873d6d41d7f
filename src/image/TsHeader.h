#pragma once
// The transport-stream header fields read and rewritten packet by packet: PID, payload flag,
// continuity counter and transport error.

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kPidCount = 8192;  // PIDs are 13 bits

inline int TsPid(std::span<const uint8_t> p) { return (p[1] & 0x1F) << 8 | p[2]; }
inline void SetTsPid(std::span<uint8_t> p, int pid) {
  p[1] = static_cast<uint8_t>((p[1] & 0xE0) | ((pid >> 8) & 0x1F));
  p[2] = static_cast<uint8_t>(pid & 0xFF);
}
inline bool HasPayload(std::span<const uint8_t> p) { return (p[3] & 0x10) != 0; }
// transport_error_indicator: the demodulator found bits it could not correct, so nothing of the
// packet can be trusted, its header included.
inline bool HasTransportError(std::span<const uint8_t> p) { return (p[1] & 0x80) != 0; }
// Only the counter's low four bits are stored.
inline void SetContinuity(std::span<uint8_t> p, int counter) {
  p[3] = static_cast<uint8_t>((p[3] & 0xF0) | (counter & 0x0F));
}
