// Any record (the bytes of a .MUX) written as JSON by show --json: the writer copes with whatever a
// record holds, its text is valid UTF-8 JSON, and reading it back never crashes.
//
// The counts are brought down to a few programs and ghost entries: taken as they come, nearly every
// input's counts are out of range and stand for the largest record (100 programs, 352 ghost
// entries), which costs a hundred times a small one under the sanitizers and finds nothing a small
// one does not; the largest records and the counts out of range are the unit tests' cases.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "config/MuxConfig.h"

#include "json/ConfigurationJson.h"
#include "json/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto cfg = std::make_unique<MuxConfig>();
  std::memcpy(cfg.get(), data, size < sizeof(MuxConfig) ? size : sizeof(MuxConfig));
  constexpr uint16_t kMostPrograms = 4;
  constexpr uint16_t kMostGhostEntries = 8;
  cfg->A.ProgramCount = static_cast<int16_t>(static_cast<uint16_t>(cfg->A.ProgramCount) % (kMostPrograms + 1));
  cfg->B.GhostTable.Count = static_cast<int16_t>(static_cast<uint16_t>(cfg->B.GhostTable.Count) % (kMostGhostEntries + 1));
  const std::string text = JsonText(ConfigurationToJson(*cfg));
  if (!nlohmann::json::accept(text)) __builtin_trap();
  (void)ConfigurationFromJson(text);
  return 0;
}
