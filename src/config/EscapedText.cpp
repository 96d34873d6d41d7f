#include "config/EscapedText.h"

#include <cstdio>

namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // UTF-8 lead byte of U+0080..U+00BF
constexpr unsigned char kC1Last = 0x9F;

void AppendCode(std::string& out, unsigned code) {
  char escaped[8];
  // Seven characters and a NUL fit in the buffer, since every code passed here is at most 0xFF.
  std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
  out += escaped;
}

}  // namespace

std::string EscapedText(std::string_view utf8, std::string_view backslashed, ControlEscapes which) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 = byte == kC1Lead && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= kC1Last;
    if ((byte < 0x20 && which == ControlEscapes::All) || byte == kDelete) {
      AppendCode(out, byte);
    } else if (c1) {
      // The pre-increment consumes the second byte, so the loop does not copy it again.
      AppendCode(out, static_cast<unsigned char>(utf8[++i]));
    } else {
      if (backslashed.find(utf8[i]) != std::string_view::npos) out += '\\';
      out += utf8[i];
    }
  }
  return out;
}
