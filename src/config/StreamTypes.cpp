/*
 * Looks up the stored type codes of video, audio and data streams by name or by number, and lists
 * the choices of a kind. Each lookup scans kStreamTypeCodes linearly for the given kind, and the
 * first matching entry wins.
 */
#include "config/StreamTypes.h"

#include <algorithm>

#include "config/HexText.h"

namespace {

// Data streams have no combo: they are named by the stream_type they announce.
std::string NameOf(const StreamTypeCode& entry) {
  // Example: the data entry with code 1 is named by HexText of 0x82.
  return entry.kind == StreamKind::Data ? HexText(entry.written) : std::string(entry.comboText);
}

}  // namespace

std::optional<std::string> StreamTypeName(StreamKind kind, int16_t code) {
  for (const StreamTypeCode& entry : kStreamTypeCodes)
    if (entry.kind == kind && entry.code == code) return NameOf(entry);
  return std::nullopt;
}

// Names must match exactly, so "ac3" finds no audio code while "AC3" gives 4.
std::optional<int16_t> StreamTypeCodeOfName(StreamKind kind, std::string_view name) {
  for (const StreamTypeCode& entry : kStreamTypeCodes)
    if (entry.kind == kind && NameOf(entry) == name) return entry.code;
  return std::nullopt;
}

// The number is compared with the stored code, not the stream_type: audio 4 gives 4, while 129
// (0x81) gives nullopt.
std::optional<int16_t> StreamTypeCodeOfNumber(StreamKind kind, int64_t number) {
  for (const StreamTypeCode& entry : kStreamTypeCodes)
    if (entry.kind == kind && entry.code == number) return entry.code;
  return std::nullopt;
}

std::string StreamTypeChoices(StreamKind kind) {
  std::string names;
  int16_t highest = 0;
  for (const StreamTypeCode& entry : kStreamTypeCodes) {
    if (entry.kind != kind) continue;
    names += (names.empty() ? "" : ", ") + NameOf(entry);
    highest = std::max(highest, entry.code);
  }
  // The range runs from 0 to the kind's highest code, which for data gives "0x06, 0x82 or 0..1".
  return names + " or 0.." + std::to_string(highest);
}
