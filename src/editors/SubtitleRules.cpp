/*
 * Backs the subtitle dialog by finding the list rows that match a stored language code or
 * subtitling type, formatting a stored type for the type list, and writing the dialog's closing
 * state into a data stream or copying those fields between streams. Both row lookups share one
 * prefix comparison, which stops at the first differing character or at a NUL.
 */
#include "editors/SubtitleRules.h"

#include <cstring>

#include "config/Cp1252.h"
#include "config/HexText.h"
#include "editors/PidText.h"

namespace {

// Four characters cover the "0x" prefix and the two hex digits that begin each type item, e.g.
// "0x10".
constexpr std::size_t kSubtitleTypeChars = 4;

// Equal in their first n characters, a text ending early counting as a NUL (strncmp's rule).
bool SamePrefix(std::string_view a, std::string_view b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char ca = i < a.size() ? a[i] : '\0';
    const char cb = i < b.size() ? b[i] : '\0';
    if (ca != cb) return false;
    // Both texts ended at the same place within n characters, so nothing after this point can
    // differ.
    if (ca == '\0') return true;
  }
  return true;
}

template <std::size_t N>
int FindRow(const std::array<std::string_view, N>& items, std::string_view wanted, std::size_t chars) {
  for (std::size_t row = 0; row < N; ++row)
    if (SamePrefix(items[row], wanted, chars)) return static_cast<int>(row);
  // A text that matches no item also yields row 0, the same result as a match on the first item.
  return 0;
}

}  // namespace

int FindLanguageRow(std::string_view code) { return FindRow(kLanguageItems, code, kLanguageLetters); }

int FindSubtitleTypeRow(std::string_view text) { return FindRow(kSubtitleTypeItems, text, kSubtitleTypeChars); }

std::string SubtitleTypeText(int32_t subtitlingType) { return HexText(static_cast<uint32_t>(subtitlingType)); }

// With no blank, find returns npos and substr keeps the whole text; a leading blank gives an empty
// view.
std::string_view TextUpToFirstBlank(std::string_view text) { return text.substr(0, text.find(' ')); }

void StoreSubtitleChoice(DataStream& stream, const SubtitleChoice& choice) {
  if (!choice.enabled) {
    stream.SubtitleEnabled = 0;
    return;
  }
  stream.SubtitleEnabled = 1;
  stream.Type = static_cast<int16_t>(choice.dataType);
  StoreName(stream.LanguageCode, sizeof stream.LanguageCode, kLanguageLetters, choice.languageLabel);
  // A non-zero data type stores subtitling type 0. With data type 0, the label's leading
  // hexadecimal number is stored, e.g. 0x12 from a label beginning "0x12".
  if (choice.dataType != 0) {
    stream.SubtitlingType = 0;
  } else if (const auto type = LeadingNumber(choice.subtitleLabel, PidRadix::Hexadecimal)) {
    stream.SubtitlingType = static_cast<int32_t>(*type);
  }
}

void CopySubtitleFields(DataStream& to, const DataStream& from) {
  to.SubtitleEnabled = from.SubtitleEnabled;
  to.Type = from.Type;
  // The whole field is copied as raw bytes, so a code that fills it without a terminator still
  // arrives intact.
  std::memcpy(to.LanguageCode, from.LanguageCode, sizeof to.LanguageCode);
  to.SubtitlingType = from.SubtitlingType;
}
