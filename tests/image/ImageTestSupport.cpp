/*
 * Builds gtest assertion results that compare byte images or MuxConfig records and, on a mismatch,
 * report the first differing byte and where it sits, with a hex dump of both sides around it.
 * SameBytes places the offset by packet and byte; SameRecord places it in block A, block B, a
 * program entry or a service entry. Both rely on FirstDifference, which compares only the common
 * prefix.
 */
#include "ImageTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Stops at the span's end, so the dump near the end of a shorter side is simply cut off.
std::string HexLine(std::span<const uint8_t> bytes, std::size_t from, std::size_t to) {
  std::ostringstream out;
  char cell[4];
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
    out << cell;
  }
  return out.str();
}

// Returns the common length when one side is a prefix of the other, e.g. 10 for matching spans of
// 10 and 12 bytes.
std::size_t FirstDifference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  const std::size_t common = std::min(a.size(), b.size());
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin()).first -
                                  a.begin());
}

::testing::AssertionResult Differ(std::span<const uint8_t> actual, std::span<const uint8_t> expected,
                                  std::size_t at, const std::string& where) {
  // Shows 8 bytes before the difference and 16 from it, starting at 0 near the front.
  const std::size_t from = at < 8 ? 0 : at - 8;
  char header[96];
  std::snprintf(header, sizeof header, "first difference at byte %zu (0x%zX)", at, at);
  return ::testing::AssertionFailure() << header << where << ", sizes " << actual.size() << " and "
                                       << expected.size() << "\n  actual   @" << from << ": "
                                       << HexLine(actual, from, at + 16) << "\n  expected @" << from << ": "
                                       << HexLine(expected, from, at + 16);
}

std::string RecordPlace(std::size_t at) {
  char text[96];
  // Block B is tested first and Programs before Services, so each offset falls into the innermost
  // part that holds it.
  if (at >= kBlockASize) {
    std::snprintf(text, sizeof text, " (Block B offset %zu)", at - kBlockASize);
  } else if (at >= offsetof(MuxBlockA, Programs)) {
    const std::size_t rel = at - offsetof(MuxBlockA, Programs);
    std::snprintf(text, sizeof text, " (Programs[%zu] offset %zu)", rel / sizeof(ProgramEntry), rel % sizeof(ProgramEntry));
  } else if (at >= offsetof(MuxBlockA, Services) && at < offsetof(MuxBlockA, NetworkName)) {
    const std::size_t rel = at - offsetof(MuxBlockA, Services);
    std::snprintf(text, sizeof text, " (Services[%zu] offset %zu)", rel / sizeof(ServiceEntry), rel % sizeof(ServiceEntry));
  } else {
    std::snprintf(text, sizeof text, " (Block A offset %zu)", at);
  }
  return text;
}

}  // namespace

::testing::AssertionResult SameBytes(std::span<const uint8_t> actual, std::span<const uint8_t> expected) {
  const std::size_t at = FirstDifference(actual, expected);
  // Success needs no difference and equal sizes: a matching 10-byte prefix of 12 bytes still
  // fails, at byte 10.
  if (at == actual.size() && actual.size() == expected.size()) return ::testing::AssertionSuccess();
  char where[48];
  std::snprintf(where, sizeof where, " (packet %zu, byte %zu)", at / kPacketSize, at % kPacketSize);
  return Differ(actual, expected, at, where);
}

::testing::AssertionResult SameRecord(const MuxConfig& actual, const MuxConfig& expected) {
  const std::size_t at = FirstDifference(BytesOf(actual), BytesOf(expected));
  // Both records have the same size, so a first difference at sizeof(MuxConfig) means they are
  // identical.
  if (at == sizeof(MuxConfig)) return ::testing::AssertionSuccess();
  return Differ(BytesOf(actual), BytesOf(expected), at, RecordPlace(at));
}
