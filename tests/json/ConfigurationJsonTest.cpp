// The JSON form of a configuration: what the window stores comes back from it unchanged, and what
// the window would refuse is refused with the place it was found.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordBuilders.h"
#include "check/ConfigurationDiff.h"
#include "config/Cp1252.h"
#include "config/HexText.h"
#include "config/Pacing.h"
#include "editors/EditorMessages.h"
#include "editors/GhostRules.h"
#include "editors/ProgramCommitRules.h"
#include "editors/SubtitleRules.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"

namespace {

using Json = nlohmann::ordered_json;

// ---- records as the window builds them: the program editor's commit, the subtitle dialog, the
// ghost editor and the bit-rate field, on a record that starts zeroed as the window's does

struct StreamFields {
  // Type code handed to the commit as the stream's chosen type; for a data stream the subtitle
  // dialog stores it as well.
  int16_t type = 0;
  int in = 0;  // 0: the field left empty
  // Output PID, following the same rule as the input PID: 0 gives an empty field through PidField.
  int out = 0;
};

// A data stream's PID fields plus what the subtitle dialog is closed with; Commit applies both to
// the same slot.
struct DataFields {
  StreamFields stream;
  std::optional<std::string> language;  // subtitles on, with this language
  // Subtitling-type text passed to the dialog's ticked choice; it is stored even when no language
  // is given, because the stream type travels with that choice.
  std::string subtitleLabel = "0x10";
};

// The program editor's fields before a commit. Left as they are, they give service ID 1 on input 1
// with its PMT on 256, an empty PCR, no streams, no EIT flags, a generated PMT and PCR adjustment.
struct ProgramFields {
  std::string name;
  int serviceId = 1;
  int16_t input = 1;
  int pmt = 256;
  int pcrIn = 0;
  int pcrOut = 0;
  StreamFields video;
  // Value-initialised, so each unused audio slot has type 0 and both PIDs at 0, which means empty
  // fields.
  std::array<StreamFields, kAudioStreams> audio{};
  std::array<DataFields, kDataStreams> data{};
  bool present = false;
  bool schedule = false;
  bool generatePmt = true;
  bool pcrAdjust = true;
};

// A PID typed into the program editor in its radix; 0 leaves the field empty.
std::string PidField(int pid, PidRadix radix) {
  // An empty text is how the commit sees a field the user left blank, so 0 can never be typed as a
  // PID here.
  if (pid == 0) return {};
  // The text the editor would parse back to the same number in that radix, so the commit sees what
  // a user typing in that radix would produce.
  return radix == PidRadix::Hexadecimal ? HexText(static_cast<uint64_t>(pid)) : std::to_string(pid);
}
// Input text first, then output text, in the order StreamPidTexts takes them.
StreamPidTexts Texts(const StreamFields& s, PidRadix radix) { return {PidField(s.in, radix), PidField(s.out, radix)}; }

// Builds a record only through the editors' own rules: Commit goes through DecideCommit and
// WriteProgram, Ghosts through StoreGhostRows and Rate through StoreOutputPacing. What the JSON
// tests round-trip is therefore what the window could really store.
class WindowRecord {
 public:
  // The result of the conversion is used directly, so each network name given here has to be one
  // Windows-1252 can hold.
  explicit WindowRecord(const std::string& network) : network_(*Utf8ToCp1252(network)) {}

  // A reference into the owned record; it is valid only while this WindowRecord lives, which is
  // why the tests copy it out before the object goes.
  MuxConfig& Record() { return *cfg_; }
  // The main window's network name, which each commit stores as the program's provider.
  void Network(const std::string& name) { network_ = *Utf8ToCp1252(name); }
  // The radix the window shows and takes PIDs in.
  void Radix(PidRadix radix) { radix_ = radix; }

  // Fills the texts and choices as the editor would, asks DecideCommit to place the program on a
  // new row, writes it, and then replays the subtitle dialog on each data slot of the slot it
  // landed in.
  void Commit(const ProgramFields& fields) {
    ProgramEntryTexts texts;
    // The service ID is always typed in decimal; only the PIDs follow the window's radix.
    texts.serviceId = std::to_string(fields.serviceId);
    texts.pmt = PidField(fields.pmt, radix_);
    // The PCR is an input and output pair, like the streams.
    texts.pcr = {PidField(fields.pcrIn, radix_), PidField(fields.pcrOut, radix_)};
    texts.video = Texts(fields.video, radix_);
    ProgramEntryChoices choices;
    choices.name = *Utf8ToCp1252(fields.name);
    // Each commit takes the network name current at that moment, so calling Network between
    // commits gives later programs another provider.
    choices.networkName = network_;
    choices.input = fields.input;
    choices.videoType = fields.video.type;
    choices.present = fields.present;
    choices.schedule = fields.schedule;
    choices.generatePmt = fields.generatePmt;
    choices.pcrAdjust = fields.pcrAdjust;
    for (int j = 0; j < kAudioStreams; ++j) {
      texts.audio[j] = Texts(fields.audio[j], radix_);
      choices.audioTypes[j] = fields.audio[j].type;
    }
    for (int j = 0; j < kDataStreams; ++j) texts.data[j] = Texts(fields.data[j].stream, radix_);
    // The count of programs already stored is the row index of the new program, so each Commit
    // appends one.
    const int16_t rows = cfg_->A.ProgramCount;
    // The callback passed here always returns false.
    const CommitDecision decision =
        DecideCommit(*cfg_, {rows, -1}, texts, choices, radix_, [] { return false; });
    // Any decision other than ProgramToWrite is a refusal. The assertion fails the test with the
    // program's name and returns from Commit only.
    const auto* program = std::get_if<ProgramToWrite>(&decision);
    ASSERT_NE(program, nullptr) << fields.name;
    // WriteProgram stores into program->target.slot, and the subtitle loop below reads that same
    // slot.
    WriteProgram(*cfg_, *program);
    for (int j = 0; j < kDataStreams; ++j) {
      // The data type is chosen in the subtitle dialog; unticking keeps it.
      DataStream& d = cfg_->A.Programs[program->target.slot].Data[j];
      const DataFields& data = fields.data[j];
      // Tick first, with the stream's type and a language that falls back to "eng", so the dialog
      // stores the data type even for streams without subtitles.
      StoreSubtitleChoice(d, {true, data.stream.type, data.language.value_or("eng"), data.subtitleLabel});
      // With no language given, a default choice unticks what the call above ticked.
      if (!data.language) StoreSubtitleChoice(d, {});
    }
  }

  // Ghost rows are always parsed as decimal, whatever radix the program editor uses.
  void Ghosts(const std::vector<GhostRow>& rows) { StoreGhostRows(cfg_->B.GhostTable, rows, PidRadix::Decimal); }

  // The pacing derived from the rate and mode is stored together with the rate itself, the way the
  // bit-rate field does it.
  void Rate(int64_t rate, bool byteMode) { StoreOutputPacing(*cfg_, PacingForBitRate(rate, byteMode), rate); }

 private:
  // Owned here; Record hands out references into it.
  std::unique_ptr<MuxConfig> cfg_ = std::make_unique<MuxConfig>();
  std::string network_;
  // Decimal until Radix is called.
  PidRadix radix_ = PidRadix::Decimal;
};

// Sets only the identity, PMT and PCR fields; streams stay empty and the flags keep ProgramFields'
// defaults.
ProgramFields Program(const std::string& name, int serviceId, int16_t input, int pmt, int pcrIn, int pcrOut) {
  ProgramFields fields;
  fields.name = name;
  fields.serviceId = serviceId;
  fields.input = input;
  fields.pmt = pmt;
  fields.pcrIn = pcrIn;
  fields.pcrOut = pcrOut;
  return fields;
}

// Without a language the stream's subtitles end up off; the label is still handed to the dialog.
DataFields Data(StreamFields stream, std::optional<std::string> language = std::nullopt,
              std::string subtitleLabel = "0x10") {
  DataFields data;
  data.stream = stream;
  data.language = std::move(language);
  data.subtitleLabel = std::move(subtitleLabel);
  return data;
}

// Every video, audio and data type, subtitles of both data types, gaps between used stream slots,
// every flag both ways, a PCR with no output, providers of two network names, and ghost entries.
std::unique_ptr<WindowRecord> EveryStreamType() {
  // A network name with non-ASCII characters, so the Windows-1252 conversion of names is part of
  // the round trip.
  auto w = std::make_unique<WindowRecord>("Rede São");
  // Byte mode (true) at 38,000,000.
  w->Rate(38'000'000, true);
  w->Record().A.TransportStreamId = 7;
  ProgramFields one = Program("Canal 1", 101, 1, 256, 100, 300);
  // Braces list type, input PID and output PID, in that order.
  one.video = {0, 100, 300};
  one.audio[0] = {0, 101, 301};
  // audio[1] stays empty, leaving a gap between used slots.
  one.audio[2] = {1, 102, 302};
  // Both data slots get subtitles on, each with its own language; the second takes the default
  // label.
  one.data = {Data({0, 103, 303}, "eng", "0x10"), Data({1, 104, 304}, "fre")};
  one.present = one.schedule = true;
  w->Commit(one);
  ProgramFields two = Program("Canal Ç", 102, 2, 257, 110, 310);
  two.video = {1, 110, 310};
  // The first audio slot is empty, and the other three slots use types 2, 3 and 4.
  two.audio = {StreamFields{}, {2, 111, 311}, {3, 112, 312}, {4, 113, 313}};
  two.data[1] = Data({1, 114, 314});
  // Both flags are off here, while program one kept them on.
  two.generatePmt = two.pcrAdjust = false;
  w->Commit(two);
  // pcrOut 0 leaves the PCR with no output PID.
  ProgramFields three = Program("Três", 103, 3, 258, 120, 0);
  three.video = {2, 120, 320};
  three.audio[0] = {4, 121, 321};
  w->Commit(three);
  // Programs committed from here on store "Outra" as provider, so the record holds providers of
  // two network names.
  w->Network("Outra");
  ProgramFields radio = Program("Radio", 104, 4, 259, 0, 330);
  radio.audio[0] = {0, 131, 331};
  radio.data[0] = Data({0, 132, 332}, "deu", "0x23");
  w->Commit(radio);
  // Each row gives input, input PID and output PID as text; the third row uses the two ends 0 and
  // 8190.
  w->Ghosts({{"1", "18", "18"}, {"2", "500", "600"}, {"3", "0", "8190"}});
  return w;
}

// Pack mode (byteMode false), with two data streams given no language, so both have their
// subtitles off.
std::unique_ptr<WindowRecord> SubtitlesOffInPackMode() {
  auto w = std::make_unique<WindowRecord>("Pack");
  w->Rate(20'000'000, false);
  ProgramFields fields = Program("Data", 9, 1, 400, 100, 500);
  fields.video = {0, 100, 500};
  fields.audio[0] = {3, 101, 501};
  fields.data = {Data({0, 102, 502}), Data({1, 103, 503})};
  w->Commit(fields);
  return w;
}

// The largest configuration the editors allow: 100 programs, each input's map holding 44 PIDs.
std::unique_ptr<WindowRecord> HundredProgramsWithFullInputMaps() {
  auto w = std::make_unique<WindowRecord>("Full");
  w->Rate(60'000'000, true);
  for (int k = 0; k < kMaxPrograms; ++k) {
    // PIDs are spaced 70 apart: program 0 takes 40, 41 and 42, and program 99 takes 6970, 6971 and
    // 6972, all below 8191.
    const int base = 40 + 70 * k;
    ProgramFields fields =
        Program("P" + std::to_string(k + 1), k + 1, static_cast<int16_t>(1 + k / 25), base, 100, base + 1);
    // Audio types cycle through 0..4.
    fields.audio[0] = {static_cast<int16_t>(k % 5), 101, base + 2};
    // 25 programs an input: 19 with video and audio, 6 with audio only.
    if (k % 25 < 19) fields.video = {static_cast<int16_t>(k % 3), 100, base + 1};
    w->Commit(fields);
  }
  return w;
}

// No programs at all: each of the kAsiInputs inputs gets kMaxPidsPerInput ghost rows.
std::unique_ptr<WindowRecord> GhostsOnly() {
  auto w = std::make_unique<WindowRecord>("Ghosts");
  w->Rate(1'000'000, true);
  std::vector<GhostRow> rows;
  for (int input = 1; input <= kAsiInputs; ++input)
    for (int i = 0; i < kMaxPidsPerInput; ++i)
      rows.push_back({std::to_string(input), std::to_string(32 + i), std::to_string(1000 * input + i)});
  w->Ghosts(rows);
  return w;
}

// One ProblemLine per problem, each ending in a newline, so expected texts in the tests end with
// "\n".
std::string Lines(const std::vector<JsonProblem>& problems) {
  std::string lines;
  for (const JsonProblem& p : problems) lines += ProblemLine(p) + "\n";
  return lines;
}

// Every difference DiffConfigurations finds in full scope, one per line; empty means the records
// are equal.
std::string Differences(const MuxConfig& a, const MuxConfig& b) {
  std::string lines;
  for (const Difference& d : DiffConfigurations(a, b, DiffScope::Everything)) lines += d.line + "\n";
  return lines;
}

// ---- the round trip

// Empty when the record's JSON is imported to the same record and written again to the same text;
// otherwise what went wrong.
std::string RoundTripFault(const MuxConfig& record) {
  // This first text is the reference that the second write must match.
  const std::string text = JsonText(ConfigurationToJson(record));
  const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(text));
  // On refusal, the problems are followed by the text that caused them.
  if (!imported->Imported()) return "refused:\n" + Lines(imported->problems) + text;
  // Checks meaning first, comparing every field.
  if (const std::string differences = Differences(record, imported->record); !differences.empty())
    return "changed:\n" + differences;
  const std::string again = JsonText(ConfigurationToJson(imported->record));
  // Checks form last: writing the imported record again has to give exactly the same text.
  return again == text ? std::string() : "written otherwise:\n" + again + "instead of\n" + text;
}

TEST(ConfigurationJson, WhatTheToolWritesComesBackWithTheSameMeaning) {
  struct Case {
    const char* name;
    std::unique_ptr<MuxConfig> record;
  };
  std::vector<Case> cases;
  // Copies the record out, because the WindowRecord and the record it owns are destroyed at the
  // end of the full expression.
  auto take = [](std::unique_ptr<WindowRecord> w) { return std::make_unique<MuxConfig>(w->Record()); };
  cases.push_back({"every stream type", take(EveryStreamType())});
  cases.push_back({"subtitles off, pack mode", take(SubtitlesOffInPackMode())});
  cases.push_back({"100 programs, input maps full", take(HundredProgramsWithFullInputMaps())});
  cases.push_back({"ghosts only", take(GhostsOnly())});
  // A value-initialised record, with no programs and no rate, has to come back too.
  cases.push_back({"nothing", std::make_unique<MuxConfig>()});
  // The same record after ReadBack, which the case name ties to a Get.
  cases.push_back({"read back by Get", ReadBack(*take(EveryStreamType()))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundTripFault(*c.record), "");
  }
}

// One program whose data streams close the subtitle dialog with these labels, on each data type.
std::unique_ptr<WindowRecord> Subtitled(const std::string& languageLabel, const std::string& subtitleLabel) {
  // One audio pair and both data slots, types 0 and 1, each with the same language and label.
  auto w = std::make_unique<WindowRecord>("Net");
  ProgramFields fields = Program("Subtitled", 1, 1, 256, 100, 300);
  fields.audio[0] = {0, 101, 301};
  fields.data = {Data({0, 102, 302}, languageLabel, subtitleLabel), Data({1, 103, 303}, languageLabel, subtitleLabel)};
  w->Commit(fields);
  return w;
}

// Whatever the editors can store, and a Get can read back, is written so that import stores it again:
// every item of the subtitle dialog's two lists, what its editable fields take when typed into, the
// PIDs the program editor takes in hexadecimal, and names a device can hold.
TEST(ConfigurationJson, EveryRecordTheEditorsOrAGetMakeComesBack) {
  // Each language item is cut at its first blank, the way the dialog stores it.
  for (std::string_view item : kLanguageItems) {
    SCOPED_TRACE(item);
    EXPECT_EQ(RoundTripFault(Subtitled(std::string(TextUpToFirstBlank(item)), "0x10")->Record()), "");
  }
  // The same for each subtitling-type item.
  for (std::string_view item : kSubtitleTypeItems) {
    SCOPED_TRACE(item);
    EXPECT_EQ(RoundTripFault(Subtitled("eng", std::string(TextUpToFirstBlank(item)))->Record()), "");
  }
  struct Case {
    const char* what;
    std::unique_ptr<MuxConfig> record;
  };
  std::vector<Case> cases;
  // The dialog's fields are editable: what is typed up to its first blank is stored, Windows-1252.
  for (const char* language : {"en", "", "x\xFF\x80", "\x81"})
    cases.push_back({language, std::make_unique<MuxConfig>(Subtitled(language, "0x10")->Record())});
  // Labels typed into the editable field, including ones outside the dialog's list; whatever the
  // dialog stores has to survive the round trip.
  for (const char* type : {"7F", "0x14", "FFFFFFFF", "-1"})
    cases.push_back({type, std::make_unique<MuxConfig>(Subtitled("eng", type)->Record())});
  {
    WindowRecord w("Hex");
    w.Radix(PidRadix::Hexadecimal);
    // Starts at the lowest PID the editor stores when typing in hexadecimal.
    const int low = kLowestStoredPidHex;
    ProgramFields fields = Program("Low PIDs", 1, 1, low, low + 1, low + 1);
    fields.video = {0, low + 2, low + 1};
    fields.audio[0] = {0, low + 3, low + 4};
    // The data output is one below the lowest PID stored in decimal; the commit accepted it in
    // hexadecimal, so the JSON has to accept it as well.
    fields.data[0] = Data({0, low + 5, kLowestStoredPidDecimal - 1});
    w.Commit(fields);
    cases.push_back({"PIDs below 30, typed in hexadecimal", std::make_unique<MuxConfig>(w.Record())});
  }
  {
    // A Get stores the names' bytes as the device holds them, those Windows-1252 leaves undefined too.
    auto w = EveryStreamType();
    // StoreName writes the bytes straight into the field, bypassing the conversion the editor
    // uses.
    StoreName(w->Record().A.NetworkName, kNameBytes, kNameBytes, "Net\x81\x8D");
    StoreName(w->Record().A.Services[0].ServiceName, kNameBytes, kNameBytes, "\x8F\x90\x9D \x81");
    StoreName(w->Record().A.Services[1].ProviderName, kNameBytes, kNameBytes, "\x9D");
    // Read back after the names are stored, as a Get would leave them.
    cases.push_back({"names of bytes Windows-1252 leaves undefined, read back by Get", ReadBack(w->Record())});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoundTripFault(*c.record), "");
  }
}

TEST(ConfigurationJson, EveryAcceptedRateComesBackInBothModes) {
  for (const bool byteMode : {true, false}) {
    // The rates the bit-rate field accepts in this mode.
    const BitRateRange range = AcceptedBitRateRange(byteMode);
    // Both ends of the range plus two rates in between.
    for (const int64_t rate : {range.lowest, int64_t{1'000'000}, int64_t{38'000'001}, range.highest}) {
      SCOPED_TRACE(std::to_string(rate) + (byteMode ? " byte" : " pack"));
      auto w = SubtitlesOffInPackMode();
      // Overrides the pack-mode rate set when the record was built, storing this rate and mode
      // with their pacing.
      w->Rate(rate, byteMode);
      const auto imported =
          std::make_unique<ConfigurationImport>(ConfigurationFromJson(JsonText(ConfigurationToJson(w->Record()))));
      ASSERT_TRUE(imported->Imported()) << Lines(imported->problems);
      EXPECT_EQ(Differences(w->Record(), imported->record), "");
    }
  }
}

// ---- what the document says, stored as the window stores it

TEST(ConfigurationJson, OmittedMembersTakeTheEditorsDefaults) {
  // Leaves out every member it can and pads names with blanks, to show which defaults import fills
  // in.
  const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(R"({
    "format": "qr7710-config", "version": 1, "network_name": " Net ", "bit_rate": 38000000,
    "programs": [{"name": " News ", "service_id": 5, "pmt_pid": 300, "pcr": {"in": 101, "out": 301},
                  "audio": [{"in": 102, "out": 302}], "data": [{"out": 303, "subtitle": {}}]}]
  })"));
  ASSERT_TRUE(imported->Imported()) << Lines(imported->problems);
  const MuxConfig& cfg = imported->record;
  const ProgramEntry& p = cfg.A.Programs[0];
  const ServiceEntry& s = cfg.A.Services[0];
  EXPECT_EQ(cfg.A.ProgramCount, 1);
  // The surrounding blanks are dropped.
  EXPECT_EQ(std::string(FieldText(cfg.A.NetworkName, sizeof cfg.A.NetworkName)), "Net");
  EXPECT_EQ(std::string(FieldText(s.ServiceName, sizeof s.ServiceName)), "News");
  // The provider defaults to the network name, as a commit stores it.
  EXPECT_EQ(std::string(FieldText(s.ProviderName, sizeof s.ProviderName)), "Net");
  EXPECT_EQ(cfg.A.InputOfProgram[0], 1);
  EXPECT_EQ(s.ServiceId, 5);
  EXPECT_EQ(p.ServiceId, 5);
  EXPECT_EQ(cfg.A.PmtPidOfProgram[0], 300);
  EXPECT_EQ(p.PmtPid, 300);
  // A generated PMT and PCR adjustment default to on, as in the editor.
  EXPECT_EQ(p.GeneratePmt, 1);
  EXPECT_EQ(p.PcrAdjust, 1);
  EXPECT_EQ(s.EitPresentFollowing + s.EitSchedule, 0);
  EXPECT_EQ(p.VideoPidIn, kNoPid);
  EXPECT_EQ(p.VideoPidOut, kNoPid);
  EXPECT_EQ(p.Audio[0].Type, 0);
  EXPECT_EQ(p.Audio[1].PidOut, kNoPid);
  // A data stream given only its output has an empty input.
  EXPECT_EQ(p.Data[0].PidIn, kNoPid);
  EXPECT_EQ(p.Data[0].Type, 0);
  // An empty subtitle object turns subtitles on, with language "por" and subtitling type 0x10.
  EXPECT_EQ(p.Data[0].SubtitleEnabled, 1);
  EXPECT_EQ(std::string(p.Data[0].LanguageCode), "por");
  EXPECT_EQ(p.Data[0].SubtitlingType, 0x10);
  // The pacing the bit-rate field stores for the rate, in both copies.
  EXPECT_EQ(PacingOf(cfg.A.NetworkParams), ComputePacing(std::to_string(EffectiveBitRate(38'000'000)), true));
  EXPECT_EQ(PacingOf(cfg.B.NetworkParamsCopy), PacingOf(cfg.A.NetworkParams));
  EXPECT_EQ(cfg.B.NetworkParamsCopy.BitRate, 38'000'000);
  // Unused slots hold no PIDs and a blank name, as before a read-back.
  EXPECT_EQ(cfg.A.PmtPidOfProgram[1], kNoPid);
  EXPECT_EQ(cfg.A.Programs[99].VideoPidOut, kNoPid);
  // A blank name is stored as a single space.
  EXPECT_EQ(std::string(cfg.A.Services[1].ServiceName), " ");
}

TEST(ConfigurationJson, TypesAreReadByNameOrByTheirStoredNumber) {
  const Json doc = ConfigurationToJson(SubtitlesOffInPackMode()->Record());
  // Each tuple gives the video, audio and data type, then the expected code. "H.264", "AC3" and
  // "0x82" read as video 1, audio 4 and data 1, the same as the numbers in the second tuple;
  // "MPEG2", "MPEG1" and "0x06" read as 0.
  for (const auto& [video, audio, data, code] :
       {std::tuple{Json("H.264"), Json("AC3"), Json("0x82"), 1}, std::tuple{Json(1), Json(4), Json(1), 1},
        std::tuple{Json("MPEG2"), Json("MPEG1"), Json("0x06"), 0}}) {
    // Each case edits a fresh copy of the written document.
    Json changed = doc;
    changed["programs"][0]["video"]["type"] = video;
    changed["programs"][0]["audio"][0]["type"] = audio;
    changed["programs"][0]["data"][0]["type"] = data;
    const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(changed.dump()));
    ASSERT_TRUE(imported->Imported()) << Lines(imported->problems);
    const ProgramEntry& p = imported->record.A.Programs[0];
    EXPECT_EQ(p.VideoType, code);
    EXPECT_EQ(p.Audio[0].Type, code == 1 ? 4 : 0);
    EXPECT_EQ(p.Data[0].Type, code);
  }
}

// ---- refusals

TEST(ConfigurationJson, EachRefusedValueIsNamedByItsPath) {
  // Each change is applied to a document that imports cleanly, and exactly the listed problem
  // lines must come back.
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::string problem;
  };
  // The pack range is used both to build the refused rate and to build its message.
  const BitRateRange pack = AcceptedBitRateRange(false);
  const std::vector<Case> cases{
      {"wrong type", [](Json& d) { d["programs"][0]["service_id"] = "101"; },
       "programs[0].service_id: \"101\" is not a whole number"},
      {"flag of another type", [](Json& d) { d["programs"][0]["generate_pmt"] = 1; },
       "programs[0].generate_pmt: 1 is not true or false"},
      {"PID out of range", [](Json& d) { d["programs"][3]["audio"][0]["out"] = 9000; },
       "programs[3].audio[0].out: 9000 is not a PID (0..8191)"},
      {"PID the editor does not store", [](Json& d) { d["programs"][0]["pcr"]["in"] = 17; },
       "programs[0].pcr.in: 17 is below 24, the lowest PID a program stores"},
      {"a whole object where a number belongs", [](Json& d) { d["bit_rate"] = d["programs"][0]; },
       "bit_rate: {\"name\":\"Canal 1\",\"provider\":\"Rede São\",\"input\":1,\"servi... is not a whole "
       "number"},
      {"a long name cut between characters",
       [](Json& d) {
         // An "x" followed by 40 copies of a two-byte character, far beyond the 10-character
         // limit.
         std::string name = "x";
         for (int i = 0; i < 40; ++i) name += "ã";
         d["network_name"] = name;
       },
       [] {
         // The message quotes the value cut short after the x and 27 whole characters, never in
         // the middle of one.
         std::string shown = "network_name: \"x";
         for (int i = 0; i < 27; ++i) shown += "ã";
         return shown + "... is longer than 10 characters";
       }()},
      {"fraction", [](Json& d) { d["programs"][0]["input"] = 1.5; }, "programs[0].input: 1.5 is not a whole number"},
      {"input", [](Json& d) { d["programs"][0]["input"] = 5; }, "programs[0].input: 5 is not an input (1..4)"},
      {"service id", [](Json& d) { d["programs"][0]["service_id"] = 65536; },
       "programs[0].service_id: 65536 is not a service ID (0..65535)"},
      {"unknown key", [](Json& d) { d["programs"][1]["colour"] = "red"; }, "programs[1].colour: unknown key"},
      {"unknown key at the top", [](Json& d) { d["programs_"] = Json::array(); }, "programs_: unknown key"},
      {"missing member", [](Json& d) { d["programs"][0].erase("pmt_pid"); }, "programs[0].pmt_pid: missing"},
      {"stream without output", [](Json& d) { d["programs"][0]["video"].erase("out"); },
       "programs[0].video.out: missing: a stream goes out on a PID (leave the stream out for none)"},
      {"name too long", [](Json& d) { d["programs"][0]["name"] = "Eleven char"; },
       "programs[0].name: \"Eleven char\" is longer than 10 characters"},
      {"name Windows-1252 cannot hold", [](Json& d) { d["network_name"] = "Δίκτυο"; },
       "network_name: \"Δίκτυο\" holds a character Windows-1252 does not have"},
      {"unknown video type", [](Json& d) { d["programs"][0]["video"]["type"] = "VC-1"; },
       "programs[0].video.type: \"VC-1\" is not a video type (MPEG2, H.264, MPEG4 or 0..2)"},
      {"unknown audio code", [](Json& d) { d["programs"][0]["audio"][0]["type"] = 5; },
       "programs[0].audio[0].type: 5 is not an audio type (MPEG1, MPEG2, HEAAC, AAC, AC3 or 0..4)"},
      {"too many audio streams", [](Json& d) { d["programs"][1]["audio"].push_back(nullptr); },
       "programs[1].audio: 5 streams: a program has 4"},
      {"language longer than the dialog stores",
       [](Json& d) { d["programs"][0]["data"][0]["subtitle"]["language"] = "engl"; },
       "programs[0].data[0].subtitle.language: \"engl\" is longer than 3 characters"},
      {"subtitling type not in the list", [](Json& d) { d["programs"][0]["data"][0]["subtitle"]["type"] = "0x14"; },
       "programs[0].data[0].subtitle.type: \"0x14\" is not a subtitling type of the list (0x01..0x03, 0x10..0x13, "
       "0x20..0x23)"},
      {"subtitling type no record holds",
       [](Json& d) { d["programs"][0]["data"][0]["subtitle"]["type"] = uint64_t{1} << 31; },
       "programs[0].data[0].subtitle.type: 2147483648 is not a subtitling type of the list (0x01..0x03, 0x10..0x13, "
       "0x20..0x23)"},
      {"subtitling type on a 0x82 stream", [](Json& d) { d["programs"][0]["data"][1]["subtitle"]["type"] = "0x10"; },
       "programs[0].data[1].subtitle.type: a 0x82 stream's subtitle carries a language only"},
      {"mode", [](Json& d) { d["mode"] = "Byte"; }, "mode: \"Byte\" is not a mode (\"byte\" or \"pack\")"},
      {"rate the mode cannot pace",
       [&](Json& d) {
         // Pack mode, with the rate one below its lowest.
         d["mode"] = "pack";
         d["bit_rate"] = pack.lowest - 1;
       },
       "bit_rate: " + std::to_string(pack.lowest - 1) + " is not a bit rate of Pack mode (" +
           std::to_string(pack.lowest) + ".." + std::to_string(pack.highest) + ")"},
      {"pacing of nine gaps",
       [](Json& d) {
         // Nine gaps where ten are needed; the byte gap is valid, so only the array is refused.
         d["pacing"] = {{"packet_gaps", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9})}, {"byte_gap", 4}};
       },
       "pacing.packet_gaps: [1,2,3,4,5,6,7,8,9] is not an array of 10 gaps"},
      {"byte gap",
       [](Json& d) {
         // Ten valid gaps, so only the byte gap of 256 is refused.
         d["pacing"] = {{"packet_gaps", std::vector<int>(10, 9)}, {"byte_gap", 256}};
       },
       "pacing.byte_gap: 256 is not a byte gap (0..255)"},
      {"format", [](Json& d) { d["format"] = "qr7711"; }, "format: \"qr7711\" is not \"qr7710-config\""},
      {"version", [](Json& d) { d["version"] = 2; }, "version: 2 is not a version this tool reads (1)"},
      {"too many programs",
       [](Json& d) {
         while (d["programs"].size() <= kMaxPrograms) d["programs"].push_back(d["programs"][0]);
       },
       "programs: 101 entries: Limited 100 Programs."},
      {"too many ghost entries",
       [](Json& d) {
         while (d["ghosts"].size() <= kMaxGhostEntries) d["ghosts"].push_back(d["ghosts"][0]);
       },
       "ghosts: 353 entries: Limited 352 Ghost Pids."},
      {"ghost PID", [](Json& d) { d["ghosts"][1]["out"] = 8191; },
       "ghosts[1].out: 8191 is not a PID an input map carries (0..8190)"},
      {"ghost entry twice", [](Json& d) { d["ghosts"].push_back(d["ghosts"][0]); },
       "ghosts[3]: " + std::string(kGhostItemsExist)},
      {"input map full",
       [](Json& d) {
         // Input 3 already holds one entry (ghosts[0..2] come from EveryStreamType). The new
         // entries start at ghosts[3], and the last one is the first over the limit.
         for (int i = 0; i < kMaxPidsPerInput; ++i)
           d["ghosts"].push_back({{"input", 3}, {"in", 40 + i}, {"out", 40 + i}});
       },
       // Input 3 carries one entry already; its program comes after the ghost entries.
       "ghosts[" + std::to_string(3 + kMaxPidsPerInput - 1) + "]: " + std::string(kLimitedPidsPerInput) +
           "\nprograms[2].input: " + std::string(kLimitedPidsPerInput)},
      // The program editor's own refusals, with its messages.
      {"name twice", [](Json& d) { d["programs"][1]["name"] = "Canal 1"; },
       "programs[1].name: \"Canal 1\" is the name of programs[0]: a program is known by its name"},
      {"service id twice", [](Json& d) { d["programs"][2]["service_id"] = 101; },
       "programs[2].service_id: " + std::string(kServiceIdInList)},
      {"PMT on no PID", [](Json& d) { d["programs"][0]["pmt_pid"] = nullptr; },
       "programs[0].pmt_pid: " + std::string(kPmtIncorrect)},
      {"no PCR", [](Json& d) { d["programs"][0].erase("pcr"); }, "programs[0].pcr: missing"},
      {"video without audio",
       [](Json& d) {
         // No audio while the video stays, with a data stream that has an input and an output.
         d["programs"][2]["audio"] = Json::array();
         d["programs"][2]["data"] = Json::array({{{"in", 122}, {"out", 322}}});
       },
       "programs[2]: " + std::string(kFillOneAudioPair)},
      {"the whole document", [](Json& d) { d = Json::array(); }, "the document must be an object"},
  };
  // The shared baseline; it has to import cleanly on its own, or every case below would report the
  // baseline's problems too.
  const Json valid = ConfigurationToJson(EveryStreamType()->Record());
  ASSERT_TRUE(ConfigurationFromJson(valid.dump()).Imported());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy per case, so one change never leaks into the next.
    Json doc = valid;
    c.change(doc);
    // Exactly one problem line is expected per case, the last case refusing the whole document.
    EXPECT_EQ(Lines(ConfigurationFromJson(doc.dump()).problems), c.problem + "\n");
  }
}

TEST(ConfigurationJson, EveryProblemIsReportedNotOnlyTheFirst) {
  // Six faults in different places. The expected order is the reader's, top-level members first,
  // then ghosts, then programs, not the order they were made here.
  Json doc = ConfigurationToJson(EveryStreamType()->Record());
  doc["transport_stream_id"] = -1;
  doc["mode"] = "fast";
  doc["bit_rate"] = "38000000";
  doc["programs"][1]["audio"][1]["in"] = "111";
  doc["programs"][3]["input"] = 0;
  doc["ghosts"][0]["input"] = nullptr;
  EXPECT_EQ(Lines(ConfigurationFromJson(doc.dump()).problems),
            "transport_stream_id: -1 is not a transport stream id (0..65535)\n"
            "mode: \"fast\" is not a mode (\"byte\" or \"pack\")\n"
            "bit_rate: \"38000000\" is not a whole number\n"
            "ghosts[0].input: null is not a whole number\n"
            "programs[1].audio[1].in: \"111\" is not a whole number\n"
            "programs[3].input: 0 is not an input (1..4)\n");
}

// The parser would keep one of the two values without a word.
TEST(ConfigurationJson, AKeyGivenTwiceIsRefused) {
  // JsonText writes "key": value with one space, so the searched texts match what it produced.
  std::string text = JsonText(ConfigurationToJson(EveryStreamType()->Record()));
  // Service ID 102 belongs to the second program, so the duplicate shows as programs[1].
  const std::string sid = "\"service_id\": 102,";
  // Inserts a second copy just before the original, so the key appears twice with the same value.
  text.insert(text.find(sid), sid + " ");
  const std::string version = "\"version\": 1,";
  text.insert(text.find(version), version + " ");
  // The expected order is version before programs, even though the program's key was duplicated
  // first.
  EXPECT_EQ(Lines(ConfigurationFromJson(text).problems),
            "version: the key is given twice\nprograms[1].service_id: the key is given twice\n");
}

TEST(ConfigurationJson, ASyntaxErrorSaysItsLineAndColumn) {
  const ConfigurationImport imported =
      ConfigurationFromJson("{\n  \"format\": \"qr7710-config\",\n  \"version\": 1,\n  \"programs\": [,]\n}\n");
  ASSERT_EQ(imported.problems.size(), 1u);
  EXPECT_EQ(imported.problems[0].where, "line 4, column 16");
  EXPECT_NE(imported.problems[0].message.find("syntax error"), std::string::npos) << imported.problems[0].message;
  // An empty text, an unclosed brace, an unfinished object and a single byte are each refused,
  // without a fixed message.
  for (const char* text : {"", "{", "{\"format\": \"qr7710-config\"", "\xff"})
    EXPECT_FALSE(ConfigurationFromJson(text).Imported()) << text;
}

// A number no double holds is refused like a syntax error, not thrown past the reader.
TEST(ConfigurationJson, ANumberBeyondEveryRangeIsRefused) {
  // The parser's overflow message becomes the problem line instead of an exception escaping the
  // import.
  EXPECT_EQ(
      Lines(ConfigurationFromJson("{\"format\": \"qr7710-config\", \"version\": 1, \"bit_rate\": 1e999}").problems),
      "number overflow parsing '1e999'\n");
}

// ---- the text

TEST(JsonText, ControlCharactersOfNamesNeverReachTheTerminal) {
  const std::string text = JsonText(Json{{"name", "\x1b[2J\x7f\xc2\x9d São \xff"}});
  EXPECT_EQ(text, "{\n  \"name\": \"\\u001b[2J\\u007f\\u009d São \xef\xbf\xbd\"\n}\n");
}

}  // namespace
