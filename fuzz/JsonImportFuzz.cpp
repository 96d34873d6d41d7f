// Any text given to qrmux import or Import JSON...: no crash, no hang, and a document that is
// accepted gives a record whose JSON form is accepted again with the same meaning.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "check/ConfigurationDiff.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto imported = std::make_unique<ConfigurationImport>(
      ConfigurationFromJson(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!imported->Imported()) return 0;
  const MuxConfig& cfg = imported->record;
  if (cfg.A.ProgramCount < 0 || cfg.A.ProgramCount > kMaxPrograms || cfg.B.GhostTable.Count < 0 ||
      cfg.B.GhostTable.Count > kMaxGhostEntries)
    __builtin_trap();
  const auto again = std::make_unique<ConfigurationImport>(ConfigurationFromJson(JsonText(ConfigurationToJson(cfg))));
  if (!again->Imported() || !DiffConfigurations(cfg, again->record, DiffScope::Everything).empty()) __builtin_trap();
  return 0;
}
