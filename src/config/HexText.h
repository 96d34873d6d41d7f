#pragma once
// Bytes and codes as people read them in lists and messages.

#include <cstdint>
#include <string>

// "0x" and the value in upper-case hexadecimal, at least two digits: "0x06", "0x82", "0x1FF".
std::string HexText(uint64_t value);
