/*
 * Reads the operator's whole-number rate, only within the input range.
 */
#include "ts/InputRate.h"

#include "config/WholeNumber.h"

std::optional<int64_t> InputRateFromText(std::string_view text) {
  return WholeNumber(text, kLowestInputRate, kHighestInputRate);
}
