#pragma once
// The PSI sections one PID carries, taken from its packets wherever they sit: after an adaptation
// field (stuffing before the section, as some multiplexers write every table packet), at the
// pointer_field's offset, several in one packet, or spanning packets. Only whole sections of the
// long form whose CRC-32 holds come out: one damaged, cut short by a lost packet or never finished
// is skipped, never handed on.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class SectionReader {
 public:
  using OnSection = std::function<void(std::span<const uint8_t>)>;

  // Takes the next packet of the PID and hands each section it completes to `onSection`, from its
  // table_id to its CRC.
  void Push(std::span<const uint8_t> packet, const OnSection& onSection);

 private:
  // Adds what `bytes` holds of the section under way, handing the section on once it is whole;
  // returns how many bytes it took.
  std::size_t Append(std::span<const uint8_t> bytes, const OnSection& onSection);
  std::size_t Missing() const;

  std::vector<uint8_t> partial_;  // the section under way, as far as it has come
  bool collecting_ = false;
};
