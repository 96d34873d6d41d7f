#pragma once
// Names come from files of any origin; printed raw, their control characters would drive the
// reader's terminal. Each is written as \u00XX instead.

#include <string>
#include <string_view>

// `utf8` with every control character (C0, DEL, and the C1 range U+0080..U+009F) as \u00XX and every
// character of `backslashed` behind a backslash.
std::string EscapedText(std::string_view utf8, std::string_view backslashed);
