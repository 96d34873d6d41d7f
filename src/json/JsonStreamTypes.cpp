/*
 * Maps a subtitling type number to the code the subtitle dialog's list gives it by scanning
 * kSubtitleTypeItems for an entry whose leading code matches the name.
 */
#include "json/JsonStreamTypes.h"

#include <string>

#include "editors/SubtitleRules.h"

namespace {

constexpr int kHighestSubtitlingType = 0xFF;

}  // namespace

std::optional<int32_t> SubtitlingTypeOfName(std::string_view name) {
  for (std::string_view item : kSubtitleTypeItems) {
    const std::string_view code = TextUpToFirstBlank(item);
    // The code is read as hex, so "0x10" gives 16.
    if (!code.empty() && code == name) return std::stoi(std::string(code), nullptr, 16);
  }
  return std::nullopt;
}

std::optional<int32_t> SubtitlingTypeOfNumber(int64_t number) {
  if (number < 0 || number > kHighestSubtitlingType) return std::nullopt;
  return SubtitlingTypeOfName(SubtitleTypeText(static_cast<int32_t>(number)));
}
