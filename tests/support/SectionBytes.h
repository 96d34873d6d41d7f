#pragma once
// The parts of a table section written out byte by byte, for tests that build the sections a
// capture carries: descriptors and their loops, PIDs with their reserved bits, 16-bit fields, text.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
inline Bytes DescriptorBytes(uint8_t tag, const Bytes& data) {
  return Concat({{tag, static_cast<uint8_t>(data.size())}, data});
}
// A descriptor loop behind its 12-bit length (reserved bits set).
inline Bytes Loop(const Bytes& descriptors) {
  return Concat({{static_cast<uint8_t>(0xF0 | descriptors.size() >> 8), static_cast<uint8_t>(descriptors.size())},
                 descriptors});
}
inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline Bytes Pid(int pid) { return {static_cast<uint8_t>(0xE0 | pid >> 8), static_cast<uint8_t>(pid)}; }
inline Bytes Word(int value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }
