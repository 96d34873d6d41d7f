/*
 * Formats a value as 0x followed by uppercase hexadecimal digits.
 */
#include "config/HexText.h"

#include <cstdio>

std::string HexText(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%02llX", static_cast<unsigned long long>(value));
  return text;
}
