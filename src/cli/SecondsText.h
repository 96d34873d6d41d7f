#pragma once
// A length of time as the commands take it ("2", "0.5", "1e-3"): seconds from a millisecond to a
// million, in 27 MHz ticks. One rule for every option that takes seconds: a live source counts its
// time in milliseconds, so a shorter length would be no time at all there (and a period of no time
// would report without end).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The ticks of `text`; nullopt for text that is no number or a number out of the range.
std::optional<int64_t> SecondsAsTicks(const std::string& text);

// The same, where 0 stands for "no limit" (a whole capture) and gives 0 ticks.
std::optional<int64_t> SecondsOrZeroAsTicks(const std::string& text);

// The usage message of an option that refused its text: "--every takes a number of seconds from
// 0.001 to 1000000", and what 0 means where the option takes it.
std::string SecondsWanted(std::string_view option, std::string_view zeroMeans = {});
