#include "json/JsonPaths.h"

std::string Member(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string Element(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

std::string Shown(const Json& value) {
  constexpr std::size_t kLongestShown = 60;
  // A long text is cut before it is written out: quoted and escaped it stays longer than the cut.
  if (value.is_string() && value.get_ref<const std::string&>().size() > kLongestShown)
    return Shown(Json(value.get_ref<const std::string&>().substr(0, kLongestShown)));
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() <= kLongestShown) return text;
  std::size_t cut = kLongestShown - 3;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return text.substr(0, cut) + "...";
}
