#pragma once
// Reads fields out of one packet (or the SDT's reassembled buffer) and never past its end: a field
// that does not lie wholly inside reads as zero. The readers check every length they are given before
// they rely on it, so this is the last line of defence, not the validation.

#include <cstddef>
#include <cstdint>
#include <span>

class PacketReader {
 public:
  explicit PacketReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Holds(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  uint8_t U8(std::size_t at) const { return Holds(at, 1) ? bytes_[at] : 0; }
  uint16_t U16(std::size_t at) const { return static_cast<uint16_t>(U8(at) << 8 | U8(at + 1)); }
  uint16_t U16Le(std::size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
  // The low 12 bits of a big-endian pair: section_length, descriptor loop lengths.
  int Length12(std::size_t at) const { return U16(at) & 0x0FFF; }
  int16_t SectionPid(std::size_t at) const { return static_cast<int16_t>(U16(at) & 0x1FFF); }
  int16_t ControlPid(std::size_t at) const { return static_cast<int16_t>(U16Le(at) & 0x1FFF); }
  std::span<const uint8_t> Bytes(std::size_t at, std::size_t count) const {
    return Holds(at, count) ? bytes_.subspan(at, count) : std::span<const uint8_t>{};
  }

 private:
  std::span<const uint8_t> bytes_;
};

// Reads a section's fields in wire order, the counterpart of ByteWriter: each table's reader takes
// its fields in the order its builder wrote them. Past the end it reads zeros, as PacketReader does.
class ByteReader {
 public:
  ByteReader(PacketReader packet, std::size_t position) : packet_(packet), pos_(position) {}

  uint8_t U8() { return packet_.U8(Advance(1)); }
  uint16_t U16() { return packet_.U16(Advance(2)); }
  int Length12() { return packet_.Length12(Advance(2)); }
  int16_t SectionPid() { return packet_.SectionPid(Advance(2)); }
  // `count` bytes, or none when they do not lie wholly inside.
  std::span<const uint8_t> Bytes(std::size_t count) { return packet_.Bytes(Advance(count), count); }
  void Skip(std::size_t count) { Advance(count); }

  std::size_t Position() const { return pos_; }

 private:
  std::size_t Advance(std::size_t count) {
    const std::size_t at = pos_;
    pos_ += count;
    return at;
  }

  PacketReader packet_;
  std::size_t pos_;
};
