#pragma once
// Names come from files of any origin; printed raw, their control characters would drive the
// reader's terminal. Each is written as \u00XX instead.

#include <string>
#include <string_view>

// Which control characters become \u00XX: all of them (C0, DEL, and the C1 range U+0080..U+009F), or
// only DEL and C1, for text whose C0 characters are escaped already or meant (JSON's line ends).
enum class ControlEscapes { All, DeleteAndC1 };

// `utf8` with those control characters as \u00XX and every character of `backslashed` behind a
// backslash.
std::string EscapedText(std::string_view utf8, std::string_view backslashed = {},
                        ControlEscapes which = ControlEscapes::All);

// A name as the reports print it outside quotes: its control characters and its backslashes escaped.
inline std::string PrintedText(std::string_view utf8) { return EscapedText(utf8, "\\"); }
