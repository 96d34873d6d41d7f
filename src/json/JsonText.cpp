#include "json/JsonText.h"

#include <cstdio>

namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // UTF-8 lead byte of U+0080..U+00BF
constexpr unsigned char kC1Last = 0x9F;

void AppendEscape(std::string& out, unsigned code) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
  out += escaped;
}

}  // namespace

std::string JsonText(const nlohmann::ordered_json& document) {
  const std::string dumped = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The library escapes only codes below 0x20; DEL and C1 can stand only inside strings, so they
  // are escaped here without parsing again.
  std::string out;
  out.reserve(dumped.size() + 1);
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dumped[i]);
    const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
    if (byte == kDelete) {
      AppendEscape(out, byte);
    } else if (byte == kC1Lead && next >= 0x80 && next <= kC1Last) {
      AppendEscape(out, next);
      ++i;
    } else {
      out += dumped[i];
    }
  }
  out += '\n';
  return out;
}
