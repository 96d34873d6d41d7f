#pragma once
// The PSI sections one PID carries, taken from its packets wherever they sit: after an adaptation
// field (stuffing before the section, as some multiplexers write every table packet), at the
// pointer_field's offset, several in one packet, or spanning packets. Only whole sections of the
// long form whose CRC-32 holds come out: one damaged, cut short by a lost packet (a continuity
// counter that skips) or by the next section's start is counted and skipped, never handed on. A
// packet sent twice (the same bytes and counter, as a multiplexer may repeat one) is taken once.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "image/DevicePacket.h"

class SectionReader {
 public:
  using OnSection = std::function<void(std::span<const uint8_t>)>;

  // Takes the next packet of the PID and hands each section it completes to `onSection`, from its
  // table_id to its CRC.
  void Push(std::span<const uint8_t> packet, const OnSection& onSection);
  // Sections begun but not handed on: a CRC that fails, a packet lost inside, or a cut.
  int64_t damaged() const { return damaged_; }

 private:
  // Adds what `bytes` holds of the section under way, handing the section on once it is whole;
  // returns how many bytes it took.
  std::size_t Append(std::span<const uint8_t> bytes, const OnSection& onSection);
  std::size_t Missing() const;

  // Ends the section under way as lost, counting it when it had begun.
  void Drop();

  std::vector<uint8_t> partial_;  // the section under way, as far as it has come
  bool collecting_ = false;
  int lastCounter_ = -1;  // the continuity counter of the last packet with payload; -1 before one
  std::array<uint8_t, kPacketSize> lastPacket_{};
  int64_t damaged_ = 0;
};
