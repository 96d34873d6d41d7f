#pragma once
// The constant rate that times a capture without PCRs, as the operator gives it: whole bit/s.

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int64_t kLowestInputRate = 1;
inline constexpr int64_t kHighestInputRate = 1'000'000'000;
// What a rate must be, for the messages that refuse one.
inline constexpr const char* kInputRateWanted = "a rate in bit/s from 1 to 1000000000";

// The rate in `text` (decimal digits only), or nullopt when it is none or out of range.
std::optional<int64_t> InputRateFromText(std::string_view text);
