// Any record (the bytes of a .MUX, counts included) written as JSON by show --json: the writer copes
// with whatever a record holds, its text is valid UTF-8 JSON, and reading it back never crashes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "json/ConfigurationJson.h"
#include "json/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto cfg = std::make_unique<MuxConfig>();
  std::memcpy(cfg.get(), data, size < sizeof(MuxConfig) ? size : sizeof(MuxConfig));
  const std::string text = JsonText(ConfigurationToJson(*cfg));
  if (!nlohmann::json::accept(text)) __builtin_trap();
  (void)ConfigurationFromJson(text);
  return 0;
}
