#pragma once
// Transfer results in test failures as their number and meaning, not as raw bytes.

#include <ostream>

#include "link/TransferResult.h"

inline void PrintTo(TransferResult result, std::ostream* out) {
  *out << TransferCode(result) << " (" << TransferResultText(result) << ")";
}
inline void PrintTo(ReceiveResult result, std::ostream* out) { *out << static_cast<int>(result); }
inline void PrintTo(CompareResult result, std::ostream* out) { *out << static_cast<int>(result); }
