#pragma once
// The radixes as the editors' rule tables write them, one letter each.

#include "editors/PidText.h"

inline constexpr auto D = PidRadix::Decimal;
inline constexpr auto H = PidRadix::Hexadecimal;
