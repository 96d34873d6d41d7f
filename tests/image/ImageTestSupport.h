#pragma once
// Byte comparisons that show where two images or two records part, over the shared record builders.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "RecordBuilders.h"
#include "config/MuxConfig.h"

// Equal bytes, or a failure that shows the first difference with its neighbourhood in hex.
::testing::AssertionResult SameBytes(std::span<const uint8_t> actual, std::span<const uint8_t> expected);
// Equal records, or the first differing byte named by block, slot and offset.
::testing::AssertionResult SameRecord(const MuxConfig& actual, const MuxConfig& expected);

inline std::span<const uint8_t> BytesOf(const MuxConfig& cfg) {
  return {reinterpret_cast<const uint8_t*>(&cfg), sizeof cfg};
}
