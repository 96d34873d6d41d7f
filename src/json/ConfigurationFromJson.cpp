// A JSON document made into a record: every value read with its path and checked as the window's
// fields and editors check it, then stored with the editors' rules.

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

#include "config/Cp1252.h"
#include "config/HexText.h"
#include "config/Pacing.h"
#include "config/RecordOps.h"
#include "config/StreamTypes.h"
#include "editors/EditorMessages.h"
#include "editors/GhostRules.h"
#include "editors/ProgramCommitRules.h"
#include "editors/SubtitleRules.h"
#include "json/ConfigurationJson.h"
#include "json/JsonDocumentReader.h"
#include "json/JsonPaths.h"
#include "json/JsonStreamTypes.h"

namespace {

constexpr int kHighestInput = kAsiInputs;
constexpr int kHighestTransportStreamId = 65535;
constexpr int kHighestByteGap = 255;  // the header carries the byte gap in one byte
constexpr int kHighestPacketGap = 65535;

// A PID as typed into the program editor in hexadecimal, the radix in which it stores the lowest PIDs.
std::string PidText(int16_t pid) { return pid == kNoPid ? std::string() : HexText(static_cast<uint64_t>(pid)); }

// Windows-1252 bytes of a text. The five bytes Windows-1252 leaves undefined are written as the C1
// controls of their values, as Cp1252ToUtf8 writes them, and are read back as those bytes: a Get
// stores a name's bytes as the device holds them.
std::optional<std::string> Cp1252Bytes(std::string_view utf8) {
  std::string bytes;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    const std::string_view undefined = utf8.substr(i, 2);  // U+0080..U+009F start with 0xC2, never inside a character
    if (undefined[0] != '\xC2' || Cp1252ToUtf8(undefined.substr(1)) != undefined) continue;
    const std::optional<std::string> before = Utf8ToCp1252(utf8.substr(start, i - start));
    if (!before) return std::nullopt;
    bytes += *before;
    bytes += undefined[1];
    start = ++i + 1;
  }
  const std::optional<std::string> rest = Utf8ToCp1252(utf8.substr(start));
  if (!rest) return std::nullopt;
  return bytes + *rest;
}

std::string_view Untrimmed(std::string_view text) { return text; }

std::string DefaultLanguage() { return std::string(TextUpToFirstBlank(kLanguageItems[kInitialLanguageRow])); }

std::string DefaultSubtitleLabel() {
  return std::string(TextUpToFirstBlank(kSubtitleTypeItems[kInitialSubtitleTypeRow]));
}

struct StreamValues {
  int16_t type = 0;
  int16_t in = kNoPid;
  int16_t out = kNoPid;
};

struct DataValues {
  StreamValues stream;
  std::optional<SubtitleChoice> subtitle;
};

// What a program's members hold once each is valid: the editor's texts and choices, plus what the
// commit leaves to other dialogs (provider, data types, subtitles).
struct ProgramValues {
  ProgramEntryTexts texts;
  ProgramEntryChoices choices;
  std::string provider;
  std::array<DataValues, kDataStreams> data;
};

// Reads the document's values, reporting every problem with its path, and builds the record with
// the editors' rules.
class Importer {
 public:
  explicit Importer(std::vector<JsonProblem>& problems) : problems_(problems) {}

  void Document(const Json& doc, MuxConfig& cfg) {
    if (!doc.is_object()) return Problem("", "the document must be an object");
    Keys(doc, "",
         {"format", "version", "network_name", "transport_stream_id", "bit_rate", "mode", "pacing", "programs",
          "ghosts"});
    FormatAndVersion(doc);
    ResetProgramSlots(cfg, kMaxPrograms);

    networkName_ = Name(doc, "", "network_name").value_or("");
    StoreName(cfg.A.NetworkName, kNameBytes, kNameBytes, networkName_);
    cfg.A.TransportStreamId = static_cast<int16_t>(
        Integer(doc, "", "transport_stream_id", 0, kHighestTransportStreamId, "a transport stream id").value_or(0));
    Output(doc, cfg);
    StoredPacing(doc, cfg);
    // Ghost entries first: a program's commit counts the PIDs already on its input, ghosts included.
    Ghosts(doc, cfg);
    Programs(doc, cfg);
  }

 private:
  // A document wrong throughout would cost a message for every value: past the first hundred, one
  // line says so and the remaining entries are not read.
  static constexpr std::size_t kMostProblemsReported = 100;

  bool Full() const { return problems_.size() > kMostProblemsReported; }

  void Problem(const std::string& where, std::string message) {
    if (problems_.size() < kMostProblemsReported)
      problems_.push_back({where, std::move(message)});
    else if (!Full())
      problems_.push_back({"", "more problems: only the first " + std::to_string(kMostProblemsReported) +
                                   " are reported"});
  }

  bool Object(const Json& value, const std::string& where, std::initializer_list<std::string_view> keys) {
    if (!value.is_object()) {
      Problem(where, Shown(value) + " is not an object");
      return false;
    }
    Keys(value, where, keys);
    return true;
  }

  void Keys(const Json& object, const std::string& where, std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : object.items()) {
      if (Full()) return;
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) Problem(Member(where, key), "unknown key");
    }
  }

  static const Json* Find(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  // A whole number in [lowest, highest]; nullopt after a problem, or when absent (`required` says which).
  std::optional<int64_t> Integer(const Json& object, const std::string& where, std::string_view key, int64_t lowest,
                                 int64_t highest, std::string_view what, bool required = false) {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      if (required) Problem(Member(where, key), "missing");
      return std::nullopt;
    }
    return IntegerValue(*value, Member(where, key), lowest, highest, what);
  }

  std::optional<int64_t> IntegerValue(const Json& value, const std::string& where, int64_t lowest, int64_t highest,
                                      std::string_view what) {
    if (!value.is_number_integer()) {
      Problem(where, Shown(value) + " is not a whole number");
      return std::nullopt;
    }
    const int64_t number =
        value.is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int64_t>::max()))
            : value.get<int64_t>();
    if (number < lowest || number > highest) {
      Problem(where, Shown(value) + " is not " + std::string(what) + " (" + std::to_string(lowest) + ".." +
                         std::to_string(highest) + ")");
      return std::nullopt;
    }
    return number;
  }

  std::optional<bool> Flag(const Json& object, const std::string& where, std::string_view key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) {
      Problem(Member(where, key), Shown(*value) + " is not true or false");
      return std::nullopt;
    }
    return value->get<bool>();
  }

  std::optional<std::string> Text(const Json& object, const std::string& where, std::string_view key) {
    const Json* value = Find(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
      Problem(Member(where, key), Shown(*value) + " is not a string");
      return std::nullopt;
    }
    return value->get<std::string>();
  }

  // A name as the editors store it: Windows-1252, without surrounding blanks, at most 10 characters.
  std::optional<std::string> Name(const Json& object, const std::string& where, std::string_view key) {
    const std::optional<std::string> text = Text(object, where, key);
    if (!text) return std::nullopt;
    return Cp1252Text(*text, Member(where, key), kNameBytes, TrimBlanks);
  }

  // Windows-1252 bytes of at most `most` characters once `trim` has taken what it takes.
  std::optional<std::string> Cp1252Text(const std::string& text, const std::string& where, std::size_t most,
                                        std::string_view (*trim)(std::string_view)) {
    const std::optional<std::string> bytes = Cp1252Bytes(text);
    if (!bytes) {
      Problem(where, Shown(Json(text)) + " holds a character Windows-1252 does not have");
      return std::nullopt;
    }
    const std::string_view kept = trim(*bytes);
    if (kept.size() > most) {
      Problem(where, Shown(Json(text)) + " is longer than " + std::to_string(most) + " characters");
      return std::nullopt;
    }
    return std::string(kept);
  }

  // A PID: null, absent or 8191 is no PID. Program PIDs below 24 are refused: the editor stores none
  // (24..29 only when it takes PIDs in hexadecimal).
  std::optional<int16_t> Pid(const Json& object, const std::string& where, std::string_view key) {
    const Json* value = Find(object, key);
    if (value == nullptr || value->is_null()) return kNoPid;
    const std::optional<int64_t> pid = IntegerValue(*value, Member(where, key), 0, kNoPid, "a PID");
    if (!pid) return std::nullopt;
    if (*pid < kLowestStoredPidHex) {
      Problem(Member(where, key), std::to_string(*pid) + " is below " + std::to_string(kLowestStoredPidHex) +
                                      ", the lowest PID a program stores");
      return std::nullopt;
    }
    return static_cast<int16_t>(*pid);
  }

  void FormatAndVersion(const Json& doc) {
    const Json* format = Find(doc, "format");
    if (format == nullptr || !format->is_string() || format->get<std::string>() != kJsonFormatName)
      Problem("format", (format ? Shown(*format) + " is not" : std::string("missing: the document must have")) + " \"" +
                            std::string(kJsonFormatName) + "\"");
    const Json* version = Find(doc, "version");
    if (version == nullptr)
      Problem("version", "missing");
    else if (!version->is_number_integer() || *version != kJsonFormatVersion)
      Problem("version",
              Shown(*version) + " is not a version this tool reads (" + std::to_string(kJsonFormatVersion) + ")");
  }

  // The output panel: a rate is taken over as the bit-rate field takes it.
  void Output(const Json& doc, MuxConfig& cfg) {
    const std::optional<std::string> mode = Text(doc, "", "mode");
    const bool knownMode = !mode || *mode == "byte" || *mode == "pack";
    if (!knownMode) Problem("mode", Shown(Json(*mode)) + " is not a mode (\"byte\" or \"pack\")");
    const bool byteMode = !mode || *mode == "byte";
    const std::optional<int64_t> rate = Integer(doc, "", "bit_rate", 0, kHighestBitRate, "a bit rate");
    if (!knownMode || !rate || *rate == 0) return;  // no rate: nothing to take over
    if (!BitRateAccepted(*rate, byteMode)) {
      const BitRateRange range = AcceptedBitRateRange(byteMode);
      Problem("bit_rate", std::to_string(*rate) + " is not a bit rate of " + (byteMode ? "Byte" : "Pack") + " mode (" +
                              std::to_string(range.lowest) + ".." + std::to_string(range.highest) + ")");
      return;
    }
    StoreOutputPacing(cfg, PacingForBitRate(*rate, byteMode), *rate);
  }

  // A pacing given as it is, as a record read back from a device holds it, in place of the rate's.
  void StoredPacing(const Json& doc, MuxConfig& cfg) {
    const Json* given = Find(doc, "pacing");
    if (given == nullptr || !Object(*given, "pacing", {"packet_gaps", "byte_gap"})) return;
    const std::size_t before = problems_.size();
    Pacing pacing;
    pacing.ByteGap =
        static_cast<int16_t>(Integer(*given, "pacing", "byte_gap", 0, kHighestByteGap, "a byte gap", true).value_or(0));
    const Json* gaps = Find(*given, "packet_gaps");
    if (gaps == nullptr || !gaps->is_array() || gaps->size() != kPacingCycle) {
      Problem("pacing.packet_gaps", gaps
                                        ? Shown(*gaps) + " is not an array of " + std::to_string(kPacingCycle) + " gaps"
                                        : std::string("missing"));
    } else {
      for (std::size_t i = 0; i < kPacingCycle; ++i)
        pacing.PacketGap[i] = static_cast<uint16_t>(
            IntegerValue((*gaps)[i], Element("pacing.packet_gaps", i), 0, kHighestPacketGap, "a packet gap")
                .value_or(0));
    }
    if (problems_.size() != before) return;
    StoreOutputPacing(cfg, pacing);
  }

  const Json* List(const Json& doc, std::string_view key, std::size_t most, std::string_view limitMessage) {
    const Json* list = Find(doc, key);
    if (list == nullptr) return nullptr;
    if (!list->is_array()) {
      Problem(std::string(key), Shown(*list) + " is not an array");
      return nullptr;
    }
    if (list->size() > most) {
      Problem(std::string(key), std::to_string(list->size()) + " entries: " + std::string(limitMessage));
      return nullptr;
    }
    return list;
  }

  // The ghost editor's rules: PIDs an input map can carry, no entry twice, 352 entries, 44 PIDs an input.
  void Ghosts(const Json& doc, MuxConfig& cfg) {
    const Json* ghosts = List(doc, "ghosts", kMaxGhostEntries, kGhostTableFull);
    if (ghosts == nullptr) return;
    GhostPidTable& table = cfg.B.GhostTable;
    for (std::size_t i = 0; i < ghosts->size() && !Full(); ++i) {
      const std::string where = Element("ghosts", i);
      const Json& entry = (*ghosts)[i];
      if (!Object(entry, where, {"input", "in", "out"})) continue;
      const auto input = Integer(entry, where, "input", 1, kHighestInput, "an input", true);
      const auto in = Integer(entry, where, "in", 0, kHighestMappedPid, "a PID an input map carries", true);
      const auto out = Integer(entry, where, "out", 0, kHighestMappedPid, "a PID an input map carries", true);
      if (!input || !in || !out) continue;
      bool twice = false;
      for (int e = 0; e < table.Count; ++e)
        twice = twice || (table.Input[e] == *input && table.PidIn[e] == *in && table.PidOut[e] == *out);
      if (twice) {
        Problem(where, std::string(kGhostItemsExist));
        continue;
      }
      if (InputPidLimitReached(cfg, static_cast<int16_t>(*input))) {
        Problem(where, std::string(kLimitedPidsPerInput));
        continue;
      }
      table.Input[table.Count] = static_cast<int16_t>(*input);
      table.PidIn[table.Count] = static_cast<int16_t>(*in);
      table.PidOut[table.Count] = static_cast<int16_t>(*out);
      ++table.Count;
    }
  }

  void Programs(const Json& doc, MuxConfig& cfg) {
    const Json* programs = List(doc, "programs", kMaxPrograms, kLimitedPrograms);
    if (programs == nullptr) return;
    for (std::size_t k = 0; k < programs->size() && !Full(); ++k) {
      const std::string where = Element("programs", k);
      if (const std::optional<ProgramValues> values = Program((*programs)[k], where)) Commit(cfg, *values, where);
    }
  }

  std::optional<ProgramValues> Program(const Json& p, const std::string& where) {
    if (!Object(p, where,
                {"name", "provider", "input", "service_id", "pmt_pid", "generate_pmt", "eit_present_following",
                 "eit_schedule", "pcr", "video", "audio", "data"}))
      return std::nullopt;
    const std::size_t before = problems_.size();
    ProgramValues v;
    v.choices.networkName = networkName_;
    if (const auto name = Name(p, where, "name"))
      v.choices.name = *name;
    else if (!Find(p, "name"))
      Problem(Member(where, "name"), "missing");
    v.provider = Name(p, where, "provider").value_or(networkName_);
    v.choices.input = static_cast<int16_t>(Integer(p, where, "input", 1, kHighestInput, "an input").value_or(1));
    if (const auto sid = Integer(p, where, "service_id", 0, kHighestServiceId, "a service ID", true))
      v.texts.serviceId = std::to_string(*sid);
    if (!Find(p, "pmt_pid")) Problem(Member(where, "pmt_pid"), "missing");
    // A PMT on no PID is the commit's own refusal, reported below with its message.
    if (const auto pmt = Pid(p, where, "pmt_pid")) v.texts.pmt = HexText(static_cast<uint64_t>(*pmt));
    v.choices.generatePmt = Flag(p, where, "generate_pmt").value_or(true);
    v.choices.present = Flag(p, where, "eit_present_following").value_or(false);
    v.choices.schedule = Flag(p, where, "eit_schedule").value_or(false);
    Pcr(p, where, v);
    if (const auto video = OptionalStream(p, Member(where, "video"), "video", StreamKind::Video)) {
      v.choices.videoType = video->type;
      v.texts.video = {PidText(video->in), PidText(video->out)};
    }
    Audio(p, where, v);
    Data(p, where, v);
    if (problems_.size() != before) return std::nullopt;
    return v;
  }

  void Pcr(const Json& p, const std::string& where, ProgramValues& v) {
    const std::string at = Member(where, "pcr");
    const Json* pcr = Find(p, "pcr");
    if (pcr == nullptr) return Problem(at, "missing");
    if (!Object(*pcr, at, {"in", "out", "adjust"})) return;
    const auto in = Pid(*pcr, at, "in");
    const auto out = Pid(*pcr, at, "out");
    // The editor takes "8191" typed as the PCR's input PID and stores no PID: that is how a program
    // without PCR is entered.
    if (in && out)
      v.texts.pcr = {*in == kNoPid && *out == kNoPid ? HexText(kNoPid) : PidText(*in), PidText(*out)};
    v.choices.pcrAdjust = Flag(*pcr, at, "adjust").value_or(true);
  }

  void Audio(const Json& p, const std::string& where, ProgramValues& v) {
    const std::string at = Member(where, "audio");
    const Json* list = StreamArray(p, "audio", at, kAudioStreams);
    if (list == nullptr) return;
    for (std::size_t j = 0; j < list->size(); ++j) {
      const Json& item = (*list)[j];
      if (item.is_null()) continue;
      const std::string itemAt = Element(at, j);
      if (!Object(item, itemAt, {"type", "in", "out"})) continue;
      if (const auto stream = Stream(item, itemAt, StreamKind::Audio)) {
        v.choices.audioTypes[j] = stream->type;
        v.texts.audio[j] = {PidText(stream->in), PidText(stream->out)};
      }
    }
  }

  void Data(const Json& p, const std::string& where, ProgramValues& v) {
    const std::string at = Member(where, "data");
    const Json* list = StreamArray(p, "data", at, kDataStreams);
    if (list == nullptr) return;
    for (std::size_t j = 0; j < list->size(); ++j) {
      const Json& item = (*list)[j];
      if (item.is_null()) continue;
      const std::string itemAt = Element(at, j);
      if (!Object(item, itemAt, {"type", "in", "out", "subtitle"})) continue;
      const auto stream = Stream(item, itemAt, StreamKind::Data);
      if (!stream) continue;
      v.texts.data[j] = {PidText(stream->in), PidText(stream->out)};
      v.data[j].stream = *stream;
      v.data[j].subtitle = Subtitle(item, itemAt, stream->type);
    }
  }

  const Json* StreamArray(const Json& p, std::string_view key, const std::string& at, std::size_t most) {
    const Json* list = Find(p, key);
    if (list == nullptr || list->is_null()) return nullptr;
    if (!list->is_array()) {
      Problem(at, Shown(*list) + " is not an array");
      return nullptr;
    }
    if (list->size() > most) {
      Problem(at, std::to_string(list->size()) + " streams: a program has " + std::to_string(most));
      return nullptr;
    }
    return list;
  }

  std::optional<StreamValues> OptionalStream(const Json& p, const std::string& at, std::string_view key,
                                             StreamKind kind) {
    const Json* stream = Find(p, key);
    if (stream == nullptr || stream->is_null()) return std::nullopt;
    if (!Object(*stream, at, {"type", "in", "out"})) return std::nullopt;
    return Stream(*stream, at, kind);
  }

  // A stream is there when it has an output PID; its input PID may be left out.
  std::optional<StreamValues> Stream(const Json& stream, const std::string& at, StreamKind kind) {
    const std::optional<int16_t> type = TypeCode(stream, at, kind);
    const std::optional<int16_t> in = Pid(stream, at, "in");
    const std::optional<int16_t> out = Pid(stream, at, "out");
    if (out && *out == kNoPid) {
      Problem(Member(at, "out"), "missing: a stream goes out on a PID (leave the stream out for none)");
      return std::nullopt;
    }
    if (!type || !in || !out) return std::nullopt;
    return StreamValues{*type, *in, *out};
  }

  std::optional<int16_t> TypeCode(const Json& stream, const std::string& at, StreamKind kind) {
    const Json* type = Find(stream, "type");
    if (type == nullptr) return int16_t{0};  // the type combos start on their first item
    std::optional<int16_t> code;
    if (type->is_string()) code = StreamTypeCodeOfName(kind, type->get<std::string>());
    if (type->is_number_integer()) code = StreamTypeCodeOfNumber(kind, type->get<int64_t>());
    if (!code) {
      const char* kindName = kind == StreamKind::Video ? "a video" : kind == StreamKind::Audio ? "an audio" : "a data";
      Problem(Member(at, "type"), Shown(*type) + " is not " + kindName + " type (" + StreamTypeChoices(kind) + ")");
    }
    return code;
  }

  // The subtitle dialog's choice: a language and, on a 0x06 stream, a subtitling type.
  std::optional<SubtitleChoice> Subtitle(const Json& data, const std::string& at, int16_t dataType) {
    const Json* subtitle = Find(data, "subtitle");
    if (subtitle == nullptr || subtitle->is_null()) return std::nullopt;
    const std::string subAt = Member(at, "subtitle");
    if (!Object(*subtitle, subAt, {"language", "type"})) return std::nullopt;
    SubtitleChoice choice{true, dataType, DefaultLanguage(), DefaultSubtitleLabel()};
    // The dialog's language field is editable: it stores up to three characters of whatever is typed.
    if (const auto language = Text(*subtitle, subAt, "language"))
      if (auto bytes = Cp1252Text(*language, Member(subAt, "language"), kLanguageLetters, Untrimmed))
        choice.languageLabel = std::move(*bytes);
    const Json* type = Find(*subtitle, "type");
    if (type == nullptr) return choice;
    if (dataType == kLanguageOnlyDataType) {
      Problem(Member(subAt, "type"), "a 0x82 stream's subtitle carries a language only");
      return choice;
    }
    // A type of the list by its name; any type the record can hold (the field is editable) by its number.
    std::optional<int32_t> subtitling;
    if (type->is_string()) subtitling = SubtitlingTypeOfName(type->get<std::string>());
    const bool stored = type->is_number_unsigned()  ? std::in_range<int32_t>(type->get<uint64_t>())
                        : type->is_number_integer() ? std::in_range<int32_t>(type->get<int64_t>())
                                                    : false;
    if (stored) subtitling = type->get<int32_t>();
    if (subtitling)
      choice.subtitleLabel = SubtitleTypeText(*subtitling);
    else
      Problem(Member(subAt, "type"),
              Shown(*type) + " is not a subtitling type of the list (0x01..0x03, 0x10..0x13, 0x20..0x23)");
    return choice;
  }

  // The program editor's Ok on a new program, then what its other dialogs store.
  void Commit(MuxConfig& cfg, const ProgramValues& v, const std::string& where) {
    const int stored = cfg.A.ProgramCount;
    const CommitDecision decision = DecideCommit(cfg, ProgramTableState{stored, -1}, v.texts, v.choices,
                                                 PidRadix::Hexadecimal, [] { return false; });
    if (const auto* refusal = std::get_if<CommitRefusal>(&decision)) {
      const std::string_view message = refusal->message;
      const char* field = message == kServiceIdInList       ? "service_id"
                          : message == kPmtIncorrect        ? "pmt_pid"
                          : message == kLimitedPidsPerInput ? "input"
                                                            : nullptr;
      return Problem(field ? Member(where, field) : where, std::string(message));
    }
    const auto* program = std::get_if<ProgramToWrite>(&decision);
    if (program == nullptr) {
      const int16_t first = *ProgramNamed(cfg, stored, v.choices.name);
      return Problem(Member(where, "name"), Shown(Json(Cp1252ToUtf8(v.choices.name))) + " is the name of programs[" +
                                                std::to_string(first) + "]: a program is known by its name");
    }
    WriteProgram(cfg, *program);
    const int16_t k = program->target.slot;
    StoreName(cfg.A.Services[k].ProviderName, kNameBytes, kNameBytes, v.provider);
    for (int j = 0; j < kDataStreams; ++j) {
      DataStream& stream = cfg.A.Programs[k].Data[j];
      stream.Type = v.data[j].stream.type;
      if (v.data[j].subtitle) StoreSubtitleChoice(stream, *v.data[j].subtitle);
    }
  }

  std::vector<JsonProblem>& problems_;
  std::string networkName_;  // Windows-1252
};

}  // namespace

std::string ProblemLine(const JsonProblem& problem) {
  return problem.where.empty() ? problem.message : problem.where + ": " + problem.message;
}

ConfigurationImport ConfigurationFromJson(std::string_view text) {
  ConfigurationImport result;
  std::optional<Json> document = ReadJsonDocument(text, result.problems);
  if (document) Importer(result.problems).Document(*document, result.record);
  return result;
}
