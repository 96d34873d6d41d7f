#pragma once
// A length of stream time as the commands take it ("2", "0.5"): seconds, more than 0 and at most a
// million, in 27 MHz ticks.

#include <cstdint>
#include <optional>
#include <string>

std::optional<int64_t> SecondsAsTicks(const std::string& text);
