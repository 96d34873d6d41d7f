#include "json/JsonText.h"

#include "config/EscapedText.h"

std::string JsonText(const nlohmann::ordered_json& document) {
  const std::string dumped = document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The library escapes only codes below 0x20; DEL and C1 can stand only inside strings, so they
  // are escaped here without parsing again.
  return EscapedText(dumped, {}, ControlEscapes::DeleteAndC1) + '\n';
}
