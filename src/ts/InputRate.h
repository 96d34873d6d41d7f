#pragma once
// The rate of an input capture: as the operator gives it for a capture without PCRs (whole bit/s),
// and as a capture's own PCRs time it. Below the range is no whole stream: its PAT, one PMT and one
// PCR packet every 100 ms already make 45120 bit/s; a lower rate would only stretch a few kilobytes
// of capture into minutes of output. Above it, no ASI input carries a stream (270 Mbaud of 8b/10b
// symbols: 216 Mbit/s).

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int64_t kLowestInputRate = 40'000;
inline constexpr int64_t kHighestInputRate = 216'000'000;
// What a rate must be, for the messages that refuse one.
inline constexpr const char* kInputRateWanted = "a rate in bit/s from 40000 to 216000000";

inline bool InputRateAccepted(int64_t rate) { return rate >= kLowestInputRate && rate <= kHighestInputRate; }

// The rate in `text` (decimal digits only), or nullopt when it is none or out of range.
std::optional<int64_t> InputRateFromText(std::string_view text);
