/*
 * Turns a scanned service into what the program editor takes, and into text for people.
 * ChooseOutputPids maps every PID of each chosen service to itself, keyed by input and service ID;
 * EntryOf reads such a map to fill the entry's PID texts with input and output numbers, and sorts
 * the streams into the editor's slots, listing in `leftOut` each stream no slot takes.
 * StoreDataStreams writes the data slots' types and subtitle choices into a ProgramEntry.
 * EntryName turns the service name into Windows-1252 bytes, and StreamsSummary counts the streams
 * by kind into one line.
 */
#include "shell/ScannedProgramEntry.h"

#include <cstdio>
#include <string_view>

#include "config/Cp1252.h"
#include "config/StreamTypes.h"

namespace {

constexpr int kNoPcrPid = 0x1FFF;  // a PMT's PCR_PID when the service carries no PCR
// What the subtitle dialog starts from, for subtitles whose PMT names no subtitling type.
const std::string kDefaultSubtitlingType(TextUpToFirstBlank(kSubtitleTypeItems[kInitialSubtitleTypeRow]));

// Only the low byte is formatted, as two uppercase hex digits: 27 gives "0x1B", 0x1AB gives
// "0xAB".
std::string Hex2(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
  return text;
}

// e.g. "PID 256 left out (one video slot)".
std::string PidLine(const ScannedStream& stream, std::string_view why) {
  return "PID " + std::to_string(stream.pid) + " left out (" + std::string(why) + ")";
}

// The bytes a UTF-8 sequence starting with `lead` takes; 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  // 0xF0..0xF4 give 4, 0xE0..0xEF give 3, 0xF5 and above give 1, 0xC2..0xDF give 2; ASCII,
  // continuation bytes, 0xC0 and 0xC1 give 1.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

std::string Cp1252OrQuestionMarks(std::string_view utf8) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    // Clipped to the bytes left, so a sequence cut short at the end is still read as one piece; a
    // lone 0xE2 at the end gives length 1.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
    const std::optional<std::string> character = Utf8ToCp1252(utf8.substr(at, length));
    // A character Utf8ToCp1252 rejects, or that does not come out as exactly one byte, becomes
    // "?", so each character yields one byte.
    bytes += character && character->size() == 1 ? *character : std::string("?");
    at += length;
  }
  return bytes;
}

}  // namespace

OutputPids ChooseOutputPids(const ScanReport& scan, const std::vector<ServiceChoice>& chosen, const MuxConfig&) {
  OutputPids outputs;
  // A choice naming a service not in the scan adds nothing; a service chosen twice writes the same
  // values again.
  for (const InputScan& input : scan.inputs)
    for (const ScannedService& service : input.services)
      for (const ServiceChoice& choice : chosen) {
        if (choice.input != input.input || choice.serviceId != service.serviceId) continue;
        std::map<int, int>& pids = outputs[{input.input, service.serviceId}];
        // Every PID maps to itself: PMT, PCR and each stream.
        pids[service.pmtPid] = service.pmtPid;
        pids[service.pcrPid] = service.pcrPid;
        for (const ScannedStream& stream : service.streams) pids[stream.pid] = stream.pid;
      }
  return outputs;
}

std::string WhyNotAddable(const ScannedService& service) {
  // Checked in this order, so a service without a PMT reports only that.
  if (!service.pmtFound) return "no PMT found";
  if (service.scrambled) return "scrambled";
  if (service.pcrPid == kNoPcrPid) return "no PCR";
  return {};
}

ScannedProgramEntry EntryOf(int input, const ScannedService& service, const std::map<int, int>& outputPids) {
  // The output PID from the map, or the input PID when the map lacks it.
  const auto out = [&outputPids](int pid) {
    const auto found = outputPids.find(pid);
    return std::to_string(found == outputPids.end() ? pid : found->second);
  };
  // Input and output PID, both as decimal text.
  const auto texts = [&out](int pid) { return StreamPidTexts{std::to_string(pid), out(pid)}; };

  ScannedProgramEntry entry;
  entry.texts.serviceId = std::to_string(service.serviceId);
  // The PMT field holds only the output PID; the PCR and streams hold both.
  entry.texts.pmt = out(service.pmtPid);
  entry.texts.pcr = texts(service.pcrPid);
  entry.choices.name = EntryName(service);
  entry.choices.input = static_cast<int16_t>(input);

  bool videoTaken = false;
  int audioTaken = 0;
  int dataTaken = 0;
  for (const ScannedStream& stream : service.streams) {
    const std::optional<ClassifiedStream> type = ClassifyStreamType(stream.streamType);
    const bool video = stream.kind == ComponentKind::Video;
    const bool audio = stream.kind == ComponentKind::Audio;
    const StreamKind slotKind = video ? StreamKind::Video : audio ? StreamKind::Audio : StreamKind::Data;
    // A stream type with no classification, or one whose kind differs from the component's slot
    // kind, is left out; subtitle, teletext and data components all take data slots.
    if (!type || type->kind != slotKind) {
      entry.leftOut.push_back(PidLine(stream, "no editor type for stream type " + Hex2(stream.streamType)));
    } else if (video) {
      // Only the first video stream in PMT order takes the slot; later ones are left out.
      if (videoTaken) {
        entry.leftOut.push_back(PidLine(stream, "one video slot"));
        continue;
      }
      videoTaken = true;
      entry.texts.video = texts(stream.pid);
      entry.choices.videoType = type->code;
    } else if (audio) {
      // `audioTaken` counts the filled slots, so a stream finding all kAudioStreams taken is left
      // out.
      if (audioTaken == kAudioStreams) {
        entry.leftOut.push_back(PidLine(stream, "four audio slots"));
        continue;
      }
      entry.texts.audio[audioTaken] = texts(stream.pid);
      entry.choices.audioTypes[audioTaken++] = type->code;
    } else {
      if (dataTaken == kDataStreams) {
        entry.leftOut.push_back(PidLine(stream, "two data slots"));
        continue;
      }
      entry.texts.data[dataTaken] = texts(stream.pid);
      // Data types are kept beside `choices`, for StoreDataStreams to write after WriteProgram.
      entry.dataTypes[dataTaken] = type->code;
      // DVB subtitles are announced with their language and subtitling type, as the subtitle
      // dialog's "Subtitling (0x06)" does.
      if (stream.kind == ComponentKind::Subtitle)
        entry.subtitles[dataTaken] = {true, 0, stream.language,
                                      stream.subtitlingType ? Hex2(*stream.subtitlingType) : kDefaultSubtitlingType};
      ++dataTaken;
    }
  }
  return entry;
}

void StoreDataStreams(ProgramEntry& program, const ScannedProgramEntry& entry) {
  for (int j = 0; j < kDataStreams; ++j) {
    // Every data slot is written, an untaken one with its zero type and default subtitle choice.
    program.Data[j].Type = entry.dataTypes[j];
    StoreSubtitleChoice(program.Data[j], entry.subtitles[j]);
  }
}

std::string EntryName(const ScannedService& service) {
  const std::string bytes = Cp1252OrQuestionMarks(service.name);
  // Cut to kNameBytes first and trimmed after, so a cut leaves no trailing blanks; an empty result
  // gives e.g. "SID 1025".
  const std::string_view name = TrimBlanks(std::string_view(bytes).substr(0, kNameBytes));
  return name.empty() ? "SID " + std::to_string(service.serviceId) : std::string(name);
}

std::string StreamsSummary(const ScannedService& service) {
  std::vector<std::string> parts;
  int audio = 0;
  std::string languages;
  int subtitles = 0, teletext = 0, data = 0;
  for (const ScannedStream& stream : service.streams) {
    switch (stream.kind) {
      // Each video stream is its own part, in PMT order, ahead of the counted kinds.
      case ComponentKind::Video: {
        const std::optional<ClassifiedStream> type = ClassifyStreamType(stream.streamType);
        const std::optional<std::string> name =
            type && type->kind == StreamKind::Video ? StreamTypeName(StreamKind::Video, type->code) : std::nullopt;
        parts.push_back((name ? *name : Hex2(stream.streamType)) + " video");
        break;
      }
      case ComponentKind::Audio:
        ++audio;
        // Audio languages in stream order, only the non-empty ones, comma-separated.
        if (!stream.language.empty()) languages += (languages.empty() ? "" : ", ") + stream.language;
        break;
      case ComponentKind::Subtitle: ++subtitles; break;
      case ComponentKind::Teletext: ++teletext; break;
      case ComponentKind::Data: ++data; break;
    }
  }
  // A count of 0 adds nothing, 1 adds the word alone, more put the number in front: "2 audio".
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
  // "no streams" when no part was made.
  return summary.empty() ? "no streams" : summary;
}
