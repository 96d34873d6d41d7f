#pragma once
// The rate of an input capture: as the operator gives it for a capture without PCRs (whole bit/s),
// and as a capture's own PCRs time it. Below the range no stream carries a PCR as often as decoders
// need it (one packet every 100 ms is 15040 bit/s), and the output could run on for hours per
// kilobyte; above it, no ASI input carries a stream (270 Mbaud of 8b/10b symbols: 216 Mbit/s).

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int64_t kLowestInputRate = 10'000;
inline constexpr int64_t kHighestInputRate = 216'000'000;
// What a rate must be, for the messages that refuse one.
inline constexpr const char* kInputRateWanted = "a rate in bit/s from 10000 to 216000000";

inline bool InputRateAccepted(int64_t rate) { return rate >= kLowestInputRate && rate <= kHighestInputRate; }

// The rate in `text` (decimal digits only), or nullopt when it is none or out of range.
std::optional<int64_t> InputRateFromText(std::string_view text);
