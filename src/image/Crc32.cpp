/*
 * Computes the MPEG-2 CRC-32 using a table built at compile time, and uses it to stamp and verify
 * PSI sections that start at kSectionOffset of a buffer. SetSectionCrc writes the CRC after the
 * section body. SectionCrcHolds runs the CRC over the body together with the stored CRC and
 * expects zero.
 */
#include "image/Crc32.h"

#include <array>
#include <cstdlib>

#include "image/PsiSection.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// Entry b is the register after shifting the eight bits of b through an all-zero register.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t reg = b << 24;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
    table[b] = reg;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Mpeg2(std::span<const uint8_t> bytes) {
  uint32_t reg = 0xFFFFFFFFu;
  // Each byte is xored with the register's top byte to pick a table entry, and the shift drops
  // that top byte.
  for (uint8_t b : bytes) reg = (reg << 8) ^ kTable[((reg >> 24) ^ b) & 0xFF];
  return reg;
}

void SetSectionCrc(std::span<uint8_t> buffer) {
  const std::size_t crcAt = SectionCrcOffset(buffer);
  if (crcAt + kCrcSize > buffer.size()) std::abort();  // a builder wrote a length its buffer cannot hold
  const uint32_t crc = Crc32Mpeg2(buffer.subspan(kSectionOffset, crcAt - kSectionOffset));
  // The CRC is stored most significant byte first: i = 0 takes bits 31..24.
  for (std::size_t i = 0; i < kCrcSize; ++i) buffer[crcAt + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

bool SectionCrcHolds(std::span<const uint8_t> buffer) {
  if (buffer.size() < kSectionOffset + kSectionHeaderSize) return false;
  const auto length = static_cast<std::size_t>(SectionLength(buffer));
  const std::size_t end = kSectionOffset + kSectionHeaderSize + length;
  // A length under four cannot hold the CRC itself, and an end past the buffer means the stored
  // length cannot be used.
  if (length < kCrcSize || end > buffer.size()) return false;
  return Crc32Mpeg2(buffer.subspan(kSectionOffset, end - kSectionOffset)) == 0;
}
