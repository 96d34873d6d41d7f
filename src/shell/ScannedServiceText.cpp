/*
 * Renders a scanned service's streams as one line for people, e.g. "H.264 video, 2 audio (por,
 * eng), subtitles". Each video stream is its own part, then counts of audio with their languages,
 * subtitles, teletext and data; "no streams" when there is none.
 */
#include "shell/ScannedServiceText.h"

#include <optional>
#include <vector>

#include "config/HexText.h"
#include "config/StreamTypes.h"

std::string StreamsSummary(const ScannedService& service) {
  std::vector<std::string> parts;
  int audio = 0;
  std::string languages;
  int subtitles = 0, teletext = 0, data = 0;
  for (const ScannedStream& stream : service.streams) {
    switch (stream.kind) {
      case ComponentKind::Video: {
        const std::optional<ClassifiedStream> type = ClassifyStreamType(stream.streamType);
        const std::optional<std::string> name =
            type && type->kind == StreamKind::Video ? StreamTypeName(StreamKind::Video, type->code) : std::nullopt;
        // A video stream whose type has no video name shows its stream type through HexText.
        parts.push_back((name ? *name : HexText(stream.streamType)) + " video");
        break;
      }
      case ComponentKind::Audio:
        ++audio;
        if (!stream.language.empty()) languages += (languages.empty() ? "" : ", ") + stream.language;
        break;
      case ComponentKind::Subtitle: ++subtitles; break;
      case ComponentKind::Teletext: ++teletext; break;
      case ComponentKind::Data: ++data; break;
    }
  }
  // A count of 0 adds nothing, 1 adds the word alone, more put the number in front.
  const auto counted = [&parts](int count, const std::string& what) {
    if (count == 1) parts.push_back(what);
    if (count > 1) parts.push_back(std::to_string(count) + " " + what);
  };
  if (audio > 0) counted(audio, languages.empty() ? "audio" : "audio (" + languages + ")");
  counted(subtitles, "subtitles");
  counted(teletext, "teletext");
  counted(data, "data");
  std::string summary;
  for (const std::string& part : parts) summary += (summary.empty() ? "" : ", ") + part;
  return summary.empty() ? "no streams" : summary;
}
