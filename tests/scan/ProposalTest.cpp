// The proposal from hand-written scans: which services go in and what is left out, how PIDs,
// service IDs and names are kept or changed, the stream settings, the base kept, and the rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProposalScanBuilders.h"
#include "RecordBuilders.h"
#include "check/ConfigurationCheck.h"
#include "config/Cp1252.h"
#include "config/Pacing.h"
#include "config/RecordOps.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"
#include "scan/Proposal.h"
#include "scan/ProposalRate.h"

namespace {

// The draft as `qrmux import` reads it back, and what `qrmux check` finds in it.
void ExpectImportsWithoutErrors(const Proposal& proposal) {
  // Writes the draft as JSON, imports that text back and holds the result to three things: no
  // import problem, the same JSON when the imported record is written again, and no finding of
  // Error severity from the check.
  const std::string draft = JsonText(ConfigurationToJson(proposal.record));
  const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(draft));
  for (const JsonProblem& problem : imported->problems) ADD_FAILURE() << "import: " << ProblemLine(problem);
  ASSERT_TRUE(imported->Imported());
  // Equal text shows that the import loses or changes nothing the JSON holds.
  EXPECT_EQ(JsonText(ConfigurationToJson(imported->record)), draft) << "the import stores another record";
  for (const Finding& f : CheckConfiguration(imported->record))
    if (f.severity == Severity::Error) ADD_FAILURE() << "check: " << f.code << ": " << f.message;
}

// Proposes onto `base`, or onto a fresh record from NewConfig when none is given, and runs the
// import check on each draft, so every test below also requires a draft that imports without
// errors. `empty` lives until the function returns, past the Propose call that reads it.
std::unique_ptr<Proposal> ProposeOn(const ScanReport& scan, const ProposalOptions& options = {},
                                    const MuxConfig* base = nullptr) {
  const auto empty = NewConfig();
  auto proposal = std::make_unique<Proposal>(Propose(scan, options, base ? *base : *empty));
  ExpectImportsWithoutErrors(*proposal);
  return proposal;
}

// Turns notes into the text NoteLine prints, so expectations compare sentences.
std::vector<std::string> Lines(const std::vector<ProposalNote>& notes) {
  std::vector<std::string> lines;
  for (const ProposalNote& note : notes) lines.push_back(NoteLine(note));
  return lines;
}

// A substring match: an expectation may give only the telling part of a note.
bool AnyLineHas(const std::vector<ProposalNote>& notes, const std::string& text) {
  const std::vector<std::string> lines = Lines(notes);
  return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Callers count k from 0, in step with Programs[k]. The record stores names in Windows-1252, and
// they are turned into UTF-8 here so they compare with literals.
std::string Name(const MuxConfig& cfg, int k) { return Cp1252ToUtf8(ServiceNameOf(cfg, k)); }

// One plain service: PCR on its video, one audio.
ScannedService Tv(uint16_t serviceId, const std::string& name, int pmt, int video, int audio) {
  // The video PID doubles as the PCR PID, so PCR and video share one input PID.
  return Service(serviceId, name, pmt, video, {Video(video), Audio(audio)});
}

// A radio without PCR: one map entry.
ScannedService Radio(uint16_t serviceId, int pmt, int audio) {
  // Named from its ID: Radio(101, ...) is "R101".
  return Service(serviceId, "R" + std::to_string(serviceId), pmt, kNoPid, {Audio(audio)});
}

// ---- PIDs and service IDs

struct NumberCase {
  const char* what;
  ScanReport scan;
  // Per program of the draft: service ID, PMT, PCR out, video out, audio 1 out.
  std::vector<std::array<int, 5>> expected;
  std::vector<std::string> changed;  // texts the changed notes hold
};

// Lets gtest print the case by its label rather than as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class ProposalNumbers : public testing::TestWithParam<NumberCase> {};

// Each draft program is reduced to five numbers and compared with its expected row. Each expected
// changed text must occur in some changed note.
TEST_P(ProposalNumbers, KeepFreePidsAndServiceIdsAndMoveTheRestToTheLowestFree) {
  const NumberCase& c = GetParam();
  const auto proposal = ProposeOn(c.scan);
  const MuxConfig& cfg = proposal->record;
  // ASSERT stops the test before the loop reads programs the draft lacks.
  ASSERT_EQ(cfg.A.ProgramCount, static_cast<int>(c.expected.size()));
  for (std::size_t k = 0; k < c.expected.size(); ++k) {
    const ProgramEntry& p = cfg.A.Programs[k];
    EXPECT_EQ((std::array<int, 5>{p.ServiceId, p.PmtPid, p.PcrPidOut, p.VideoPidOut, p.Audio[0].PidOut}), c.expected[k])
        << "program " << k + 1;
  }
  for (const std::string& text : c.changed)
    EXPECT_TRUE(AnyLineHas(proposal->changed, text))
        << text << " in " << testing::PrintToString(Lines(proposal->changed));
  // Cases that expect no change also pin the number of changed notes, so an unexpected move or
  // rename fails them.
  if (c.changed.empty()) {
    EXPECT_EQ(Lines(proposal->changed).size(), 2u) << "only the rate and the network name are said";
  }
}

// Moves take the lowest free PID from 32 up and skip PIDs a later service keeps. In "moved PID
// skips kept ones", input 3 keeps 32, 33 and 35, so input 2's PMT goes to 34, its PCR and video to
// 36 and its audio to 37. In "shared PID stays one source", audio 101 serves two services of input
// 1 and stays 101 for both, while input 2's own 101 moves to 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalNumbers,
    testing::Values(NumberCase{"all kept",
                               {{Input(1, {Tv(1, "A", 256, 100, 101)}), Input(2, {Tv(2, "B", 257, 200, 201)})}},
                               {{1, 256, 100, 100, 101}, {2, 257, 200, 200, 201}},
                               {}},
                    // Input 2 uses input 1's PIDs: its PMT, PCR with video, and audio move to 32, 33, 34.
                    NumberCase{"same PIDs on two inputs",
                               {{Input(1, {Tv(1, "A", 256, 100, 101)}), Input(2, {Tv(2, "B", 256, 100, 101)})}},
                               {{1, 256, 100, 100, 101}, {2, 32, 33, 33, 34}},
                               {"input 2 service 2 \"B\": PMT PID 256 moved to 32: input 1 service 1's PMT has it",
                                "input 2 service 2 \"B\": PCR PID 100 moved to 33: input 1 service 1's PCR has it",
                                "input 2 service 2 \"B\": audio PID 101 moved to 34"}},
                    // A moved PID never takes one a later service keeps: 32 is input 3's.
                    NumberCase{"moved PID skips kept ones",
                               {{Input(1, {Tv(1, "A", 256, 100, 101)}), Input(2, {Tv(2, "B", 256, 100, 101)}),
                                 Input(3, {Tv(3, "C", 32, 33, 35)})}},
                               {{1, 256, 100, 100, 101}, {2, 34, 36, 36, 37}, {3, 32, 33, 33, 35}},
                               {"PMT PID 256 moved to 34", "PCR PID 100 moved to 36", "audio PID 101 moved to 37"}},
                    NumberCase{"PIDs below 32 move",
                               {{Input(1, {Tv(1, "A", 30, 31, 101)})}},
                               {{1, 32, 33, 33, 101}},
                               {"PMT PID 30 moved to 32: 30 is no PID a program leaves on (32 to 8190)"}},
                    // Input 2's service 1 moves to 3, the lowest ID no service keeps.
                    NumberCase{"same service ID on two inputs",
                               {{Input(1, {Tv(1, "A", 256, 100, 101), Tv(2, "B", 257, 110, 111)}),
                                 Input(2, {Tv(1, "C", 258, 120, 121)})}},
                               {{1, 256, 100, 100, 101}, {2, 257, 110, 110, 111}, {3, 258, 120, 120, 121}},
                               {"input 2 service 1 \"C\": service ID moved to 3: input 1 service 1 has it"}},
                    // Two services of one input sharing an audio PID: one source, one output PID.
                    NumberCase{
                        "shared PID stays one source",
                        {{Input(1, {Tv(1, "A", 256, 100, 101), Service(2, "B", 257, 110, {Video(110), Audio(101)})}),
                          Input(2, {Tv(3, "C", 258, 120, 101)})}},
                        {{1, 256, 100, 100, 101}, {2, 257, 110, 110, 101}, {3, 258, 120, 120, 32}},
                        {"input 2 service 3 \"C\": audio PID 101 moved to 32: input 1 service 1's audio has it"}}),
    [](const testing::TestParamInfo<NumberCase>& param) {
      // gtest parameter names take only letters, digits and underscores, so every other character
      // becomes '_': "PIDs below 32 move" becomes PIDs_below_32_move. The cast to unsigned char
      // keeps negative char values away from std::isalnum.
      std::string name = param.param.what;
      std::ranges::replace_if(
          name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

// Three PCR cases on one input. Service 1's PCR on PID 300 carries no stream and keeps its own PID
// out. Service 2's PCR on its audio follows wherever that audio goes out. Service 3 has none, and
// kNoPid passes through on both sides.
TEST(ProposalPcr, IsCarriedOnItsOwnPidOrOnTheStreamThatCarriesIt) {
  const auto proposal = ProposeOn(
      {{Input(1, {Service(1, "Own", 256, 300, {Video(100), Audio(101)}), Service(2, "OnAudio", 257, 111, {Audio(111)}),
                  Service(3, "None", 258, kNoPid, {Audio(121)})})}});
  // Programs are in scan order here: index 0 is "Own".
  const ProgramEntry* p = proposal->record.A.Programs;
  EXPECT_EQ(p[0].PcrPidIn, 300);
  EXPECT_EQ(p[0].PcrPidOut, 300);
  EXPECT_EQ(p[0].VideoPidOut, 100);
  EXPECT_EQ(p[1].PcrPidIn, 111);
  EXPECT_EQ(p[1].PcrPidOut, p[1].Audio[0].PidOut);
  EXPECT_EQ(p[2].PcrPidIn, kNoPid);
  EXPECT_EQ(p[2].PcrPidOut, kNoPid);
}

// ---- names

struct NameCase {
  const char* found;  // UTF-8
  const char* stored;
  const char* said;  // what a changed note says, empty for nothing
};

class ProposalNames : public testing::TestWithParam<NameCase> {};

// Each name goes through a single service with ID 7, which the empty-name case turns into "SID 7".
TEST_P(ProposalNames, AreWindows1252CutToTenBytesAndSaid) {
  const NameCase& c = GetParam();
  const auto proposal = ProposeOn({{Input(1, {Tv(7, c.found, 256, 100, 101)})}});
  EXPECT_EQ(Name(proposal->record, 0), c.stored);
  // An empty `said` means the case checks the stored name only.
  if (*c.said != '\0') {
    EXPECT_TRUE(AnyLineHas(proposal->changed, c.said)) << testing::PrintToString(Lines(proposal->changed));
  }
}

// "Channel Four HD" has 15 bytes and keeps its first 10. "Canal São" is 10 bytes in UTF-8 but 9 in
// Windows-1252, so it fits whole. "Arte  HD  xyz" cut to 10 bytes is "Arte  HD  ", and the stored
// name drops the two trailing spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalNames,
    testing::Values(NameCase{"News", "News", ""},
                    NameCase{"Channel Four HD", "Channel Fo",
                             "name \"Channel Four HD\" cut to \"Channel Fo\": the record holds 10 bytes"},
                    NameCase{"Canal São", "Canal São", ""},  // ã is one byte in Windows-1252
                    NameCase{"Кино", "????", "\"Кино\" has no Windows-1252 byte: written as '?'"},
                    NameCase{"\xC2\x86Sport\xC2\x87", "Sport", "control characters dropped"},
                    NameCase{"Arte  HD  xyz", "Arte  HD", "cut to \"Arte  HD\""},
                    NameCase{"", "SID 7", "no name found: named \"SID 7\""}));

// Three names that all come to the same 10 bytes. "Channel Four" keeps "Channel Fo". "Channel Fox"
// would cut to it too, so it takes suffix ~2. Input 2's "Channel Fo" is already taken, finds ~2
// used as well, and takes ~3. Both suffixed names here are "Channel" with ~N after it.
TEST(ProposalNames, TwoAlikeGetTheFirstFreeSuffix) {
  const auto proposal =
      ProposeOn({{Input(1, {Tv(1, "Channel Four", 256, 100, 101), Tv(2, "Channel Fox", 257, 110, 111)}),
                  Input(2, {Tv(3, "Channel Fo", 258, 120, 121)})}});
  EXPECT_EQ(Name(proposal->record, 0), "Channel Fo");
  EXPECT_EQ(Name(proposal->record, 1), "Channel~2");
  EXPECT_EQ(Name(proposal->record, 2), "Channel~3");
  EXPECT_TRUE(AnyLineHas(proposal->changed,
                         "input 1 service 2 \"Channel Fox\": name \"Channel Fo\" is another "
                         "program's: named \"Channel~2\""));
}

// ---- what is left out

struct LeftOutCase {
  const char* what;
  ScanReport scan;
  ProposalOptions options;
  int programs;         // in the draft
  std::string leftOut;  // one line of the left-out notes, whole
};

void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.what; }

class ProposalLeavesOut : public testing::TestWithParam<LeftOutCase> {};

// Here the left-out note must equal one line whole: std::ranges::find is used, not a substring
// search.
TEST_P(ProposalLeavesOut, WhatDoesNotFitAndSaysWhy) {
  const LeftOutCase& c = GetParam();
  const auto proposal = ProposeOn(c.scan, c.options);
  EXPECT_EQ(proposal->record.A.ProgramCount, c.programs);
  const std::vector<std::string> lines = Lines(proposal->leftOut);
  EXPECT_NE(std::ranges::find(lines, c.leftOut), lines.end()) << testing::PrintToString(lines);
}

// E-AC-3 as DVB carries it: private data with an enhanced AC-3 descriptor.
ScannedStream Eac3(int pid) {
  ScannedStream s = Audio(pid, 0x06);
  s.descriptors.push_back({kEnhancedAc3DescriptorTag, {}});
  return s;
}

// Takes the service by value and returns a marked copy, so it can wrap a builder call directly.
ScannedService Scrambled(ScannedService s) {
  s.scrambled = true;
  return s;
}

ScannedService WithoutPmt(ScannedService s) {
  // Clearing the streams as well leaves the service as a scan reports it without a whole PMT: no
  // streams known.
  s.pmtFound = false;
  s.streams.clear();
  return s;
}

// `count` radios on each of inputs 1..4 (no PCR, one map entry each), service IDs from 1.
ScanReport Radios(int inputs, int count) {
  ScanReport scan;
  for (int i = 1; i <= inputs; ++i) {
    std::vector<ScannedService> services;
    for (int n = 0; n < count; ++n) {
      // IDs run on across inputs: Radios(4, 26) gives input 4 IDs 79 to 104, and ID 101 has PMT
      // 1101 and audio 3101.
      const int id = (i - 1) * count + n + 1;
      services.push_back(Radio(static_cast<uint16_t>(id), 1000 + id, 3000 + id));
    }
    scan.inputs.push_back(Input(i, std::move(services)));
  }
  return scan;
}

// `count` services on input 1 with PCR on their audio: two map entries each.
ScanReport TwoEntryServices(int count) {
  std::vector<ScannedService> services;
  // PMT 1000 + n, with PCR and audio both on 2000 + n: TwoEntryServices(23) makes 23 × 2 = 46 map
  // entries.
  for (int n = 1; n <= count; ++n)
    services.push_back(
        Service(static_cast<uint16_t>(n), "S" + std::to_string(n), 1000 + n, 2000 + n, {Audio(2000 + n)}));
  return {{Input(1, std::move(services))}};
}

// `count` services with PCR on their audio, 22 to an input (44 map entries).
ScanReport PcrServices(int count) {
  // `count` must stay within 22 × kAsiInputs, or perInput is indexed past its end.
  std::vector<std::vector<ScannedService>> perInput(kAsiInputs);
  // (n - 1) / 22 picks the input. Services 1 to 22 go on input 1, 23 to 44 on input 2 and 45 on up
  // on input 3, so service 55 is input 3's eleventh.
  for (int n = 1; n <= count; ++n)
    perInput[(n - 1) / 22].push_back(
        Service(static_cast<uint16_t>(n), "S" + std::to_string(n), 1000 + n, 2000 + n, {Audio(2000 + n)}));
  ScanReport scan;
  // Every input up to kAsiInputs is added, even one with no services.
  for (int i = 0; i < kAsiInputs; ++i) scan.inputs.push_back(Input(i + 1, std::move(perInput[i])));
  return scan;
}

// These cases reach the device's limits. Radios(4, 26) offers 104 programs for a record of 100, so
// service 101 is the first left out. Radios(1, 45) fills input 1's 44 map entries with services 1
// to 44. PcrServices(55) offers 55 programs with a PCR for a list of 54. Each of the other cases
// has one stream or service that the draft cannot carry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalLeavesOut,
    testing::Values(
        LeftOutCase{
            "program 101", Radios(4, 26), {}, 100, "input 4 service 101 \"R101\": the record holds 100 programs"},
        LeftOutCase{"map entry 45",
                    Radios(1, 45),
                    {},
                    44,
                    "input 1 service 45 \"R45\": input 1's PID map would hold 45 entries; the device holds 44"},
        // PCR and audio are two entries: the 23rd service would make 46.
        LeftOutCase{"map entry 45 counting PCRs",
                    TwoEntryServices(23),
                    {},
                    22,
                    "input 1 service 23 \"S23\": input 1's PID map would hold 46 entries; the device holds 44"},
        LeftOutCase{"PCR 55", PcrServices(55), {}, 54,
                    "input 3 service 55 \"S55\": the device's PCR list holds 54 programs with a PCR"},
        LeftOutCase{"fifth audio",
                    {{Input(1, {Service(1, "Five", 256, 100,
                                        {Video(100), Audio(101), Audio(102), Audio(103), Audio(104), Audio(105)})})}},
                    {},
                    1,
                    "input 1 service 1 \"Five\": audio PID 105 (stream_type 0x04): a program carries 4 audio streams"},
        LeftOutCase{"third data",
                    {{Input(1, {Service(1, "Subs", 256, 100,
                                        {Video(100), Audio(101), Data(102, 0x05), Teletext(103, "eng"),
                                         Subtitles(104, "eng", 0x10)})})}},
                    {},
                    1,
                    "input 1 service 1 \"Subs\": data PID 102 (stream_type 0x05): a program carries 2 data streams"},
        LeftOutCase{"second video",
                    {{Input(1, {Service(1, "Two", 256, 100, {Video(100), Video(102, 0x02), Audio(101)})})}},
                    {},
                    1,
                    "input 1 service 1 \"Two\": video PID 102 (stream_type 0x02): a program carries one video stream"},
        LeftOutCase{"video type the record lacks",
                    {{Input(1, {Service(1, "Hevc", 256, 100, {Video(100, 0x24), Audio(101)})})}},
                    {},
                    1,
                    "input 1 service 1 \"Hevc\": video PID 100 (stream_type 0x24): the record has no type that "
                    "announces it; it carries the program's PCR, so all its packets still go on air on the PCR PID, "
                    "which the PMT announces as the PCR only"},
        LeftOutCase{"E-AC-3 of a service the editor refuses",
                    {{Input(1, {Tv(2, "Free", 257, 110, 111), Service(1, "Eac3", 256, 100, {Video(100), Eac3(101)})})}},
                    {},
                    1,
                    "input 1 service 1 \"Eac3\": audio PID 101 (stream_type 0x06): the record has no type that "
                    "announces it"},
        LeftOutCase{"scrambled",
                    {{Input(1, {Tv(1, "Free", 256, 100, 101), Scrambled(Tv(2, "Pay", 257, 110, 111))})}},
                    {},
                    1,
                    "input 1 service 2 \"Pay\": scrambled: name it with --service 1:2 to carry it as it is"},
        LeftOutCase{"no PMT",
                    {{Input(1, {Tv(1, "Free", 256, 100, 101), WithoutPmt(Tv(2, "Lost", 257, 110, 111))})}},
                    {},
                    1,
                    "input 1 service 2 \"Lost\": no whole PMT came on PID 257: its streams are unknown"},
        LeftOutCase{
            "video without audio",
            {{Input(1, {Tv(1, "Free", 256, 100, 101), Service(2, "Mute", 257, 110, {Video(110)})})}},
            {},
            1,
            "input 1 service 2 \"Mute\": the program editor refuses it: Fill at least one Audio field, please."}),
    [](const testing::TestParamInfo<LeftOutCase>& param) {
      std::string name = param.param.what;
      std::ranges::replace_if(
          name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return name;
    });

// options.services names input and service pairs, {1, 2} and {2, 1}, and only those are proposed.
// Naming scrambled service 2 of input 1 carries it. Since input 1's service 1 is not chosen, input
// 2's service 1 keeps ID 1.
TEST(ProposalServices, ChosenOnesOnlyAndAScrambledOneWhenNamed) {
  ProposalOptions options;
  options.services = {{1, 2}, {2, 1}};
  const auto proposal = ProposeOn({{Input(1, {Tv(1, "A", 256, 100, 101), Scrambled(Tv(2, "Pay", 257, 110, 111))}),
                                    Input(2, {Tv(1, "C", 258, 120, 121)})}},
                                  options);
  ASSERT_EQ(proposal->record.A.ProgramCount, 2);
  EXPECT_EQ(Name(proposal->record, 0), "Pay");
  EXPECT_EQ(Name(proposal->record, 1), "C");
  EXPECT_EQ(proposal->record.A.InputOfProgram[1], 2);
  EXPECT_EQ(proposal->record.A.Programs[1].ServiceId, 1) << "the unchosen service 1 of input 1 takes no ID";
  EXPECT_TRUE(proposal->leftOut.empty());
  EXPECT_TRUE(AnyLineHas(proposal->changed, "input 1 service 2 \"Pay\": scrambled: carried as it is"));
}

TEST(ProposalServices, NumbersNoDeviceTakesGiveAValidDraftAndAreSaid) {
  // The name literal is split after \xFE because a hex escape takes every hex digit that follows
  // it, so writing ab straight after it would fold the letters into that escape. The name's bytes
  // are not valid UTF-8.
  ScanReport scan{{Input(1, {Service(1,
                                     "\xFF\xFE"
                                     "ab\xE2\x82",
                                     8191, 100, {Video(100), Audio(-1), Audio(9000), Audio(20), Audio(101)}),
                             Service(2, "Far", 257, 9000, {Audio(111)}), Service(0, "Zero", 0, kNoPid, {Audio(121)})}),
                   Input(0, {Tv(3, "Nowhere", 300, 310, 311)}), Input(5, {Tv(4, "Beyond", 400, 410, 411)})}};
  // PMT 8191 lies outside 32 to 8190 and moves to 32. Audio PIDs -1, 9000 and 20 fall outside 24
  // to 8190, so 101 becomes the first audio. "Far" is left out for its PCR on 9000. "Zero" goes in
  // with ID 0 moved to 2 and PMT 0 moved to 33. Inputs 0 and 5 are not ASI inputs.
  const auto proposal = ProposeOn(scan);
  const MuxConfig& cfg = proposal->record;
  ASSERT_EQ(cfg.A.ProgramCount, 2);
  EXPECT_EQ(Name(cfg, 0), "??ab?");
  EXPECT_EQ(cfg.A.Programs[0].PmtPid, 32);
  EXPECT_EQ(cfg.A.Programs[0].Audio[0].PidIn, 101);
  EXPECT_EQ(cfg.A.Programs[1].ServiceId, 2) << "0 is the NIT's: the lowest free ID";
  EXPECT_EQ(cfg.A.Programs[1].PmtPid, 33);
  for (const char* line : {"input 1 service 1 \"\xFF\xFE"
                           "ab\xE2\x82\": audio PID -1 (stream_type 0x04): a program takes "
                           "input PIDs 24 to 8190",
                           "input 1 service 1 \"\xFF\xFE"
                           "ab\xE2\x82\": audio PID 9000 (stream_type 0x04): a program "
                           "takes input PIDs 24 to 8190",
                           "input 1 service 1 \"\xFF\xFE"
                           "ab\xE2\x82\": audio PID 20 (stream_type 0x04): a program "
                           "takes input PIDs 24 to 8190",
                           "input 1 service 2 \"Far\": its PCR is on PID 9000, which a program cannot take",
                           "input 0 service 3 \"Nowhere\": the device has ASI inputs 1 to 4 only",
                           "input 5 service 4 \"Beyond\": the device has ASI inputs 1 to 4 only"})
    EXPECT_TRUE(AnyLineHas(proposal->leftOut, line)) << line;
}

// ---- the streams' settings

TEST(ProposalStreams, TakeTheEditorsTypesLanguagesAndSubtitles) {
  // Service 1 lists teletext (105) before subtitles (106), yet subtitles take data slot 0. Its
  // four audio streams fill the program's four audio slots in scan order. The expected numbers are
  // the record's own type codes, not stream types.
  const auto proposal =
      ProposeOn({{Input(1, {Service(1, "Full", 256, 100,
                                    {Video(100, 0x02), Audio(101, 0x03), DvbAc3(102), Audio(103, 0x11),
                                     Audio(104, 0x0F), Teletext(105, "por"), Subtitles(106, "eng", 0x20)}),
                            Service(2, "Other", 257, 110, {Video(110, 0x01), Audio(111, 0x81), Data(112, 0x82)})})}});
  const ProgramEntry& full = proposal->record.A.Programs[0];
  EXPECT_EQ(full.VideoType, 0);  // MPEG2
  EXPECT_EQ((std::array<int, 4>{full.Audio[0].Type, full.Audio[1].Type, full.Audio[2].Type, full.Audio[3].Type}),
            (std::array<int, 4>{0, 4, 2, 3}));  // MPEG1, AC3, HEAAC, AAC
  // Subtitles take the first data slot, teletext the second.
  EXPECT_EQ(full.Data[0].PidIn, 106);
  EXPECT_EQ(full.Data[0].Type, 0);
  EXPECT_EQ(full.Data[0].SubtitleEnabled, 1);
  EXPECT_STREQ(full.Data[0].LanguageCode, "eng");
  EXPECT_EQ(full.Data[0].SubtitlingType, 0x20);
  EXPECT_EQ(full.Data[1].PidIn, 105);
  EXPECT_EQ(full.Data[1].SubtitleEnabled, 1);
  EXPECT_STREQ(full.Data[1].LanguageCode, "por");
  // Teletext comes out with subtitling type 0x01, though the Teletext builder sets no
  // subtitlingType.
  EXPECT_EQ(full.Data[1].SubtitlingType, 0x01);
  EXPECT_TRUE(AnyLineHas(proposal->changed, "audio PID 102 (stream_type 0x06) announced as stream_type 0x81"));

  const ProgramEntry& other = proposal->record.A.Programs[1];
  EXPECT_EQ(other.VideoType, 0);
  EXPECT_EQ(other.Audio[0].Type, 4);
  EXPECT_EQ(other.Data[0].Type, 1);  // 0x82
  EXPECT_EQ(other.Data[0].SubtitleEnabled, 0);
  EXPECT_EQ(other.GeneratePmt, 1);
  // Video of stream type 0x01 gets record type 0, as 0x02 does, and goes out announced as 0x02.
  EXPECT_TRUE(AnyLineHas(proposal->changed, "video PID 110 (stream_type 0x01) announced as stream_type 0x02"));
}

// ---- the base

struct IntoCase {
  const char* what;
  ProposalOptions options;
};

void PrintTo(const IntoCase& c, std::ostream* os) { *os << c.what; }

class ProposalInto : public testing::TestWithParam<IntoCase> {};

// A base as an earlier proposal leaves it, with a ghost entry added.
std::unique_ptr<MuxConfig> EarlierDraft() {
  // The auto rate gives the base a chosen rate. The base ends with two programs on inputs 1 and 3,
  // a ghost taking input 2's PID 500 to 500, and the network name "Rede".
  ProposalOptions options;
  options.autoRate = true;
  auto base = std::make_unique<MuxConfig>(
      ProposeOn({{Input(1, {Tv(10, "Base 1", 256, 100, 101)}), Input(3, {Tv(1, "Base 3", 300, 310, 311)})}}, options)
          ->record);
  AddGhost(*base, 2, 500, 500);
  SetNetworkName(*base, "Rede");
  return base;
}

// Whatever the rate option, every base program, service entry, input and PMT entry must come
// through byte for byte, as must the ghost table, the transport stream ID and the network name.
// The three scanned services are added after them.
TEST_P(ProposalInto, KeepsEveryProgramAndGhostAndAddsAroundThem) {
  const auto base = EarlierDraft();
  const int stored = base->A.ProgramCount;
  // "A" shares the PIDs of the base's "Base 1" and has an audio of its own: another service.
  const auto proposal = ProposeOn({{Input(1, {Service(1, "A", 256, 100, {Video(100), Audio(101), Audio(102)}),
                                              Tv(2, "B", 0x105, 0x106, 0x107)}),
                                    Input(3, {Tv(3, "C", 258, 120, 121)})}},
                                  GetParam().options, base.get());
  const MuxConfig& cfg = proposal->record;
  EXPECT_EQ(cfg.A.ProgramCount, stored + 3);
  for (int k = 0; k < stored; ++k) {
    EXPECT_EQ(std::memcmp(&cfg.A.Programs[k], &base->A.Programs[k], sizeof(ProgramEntry)), 0) << k;
    EXPECT_EQ(std::memcmp(&cfg.A.Services[k], &base->A.Services[k], sizeof(ServiceEntry)), 0) << k;
    EXPECT_EQ(cfg.A.InputOfProgram[k], base->A.InputOfProgram[k]);
    EXPECT_EQ(cfg.A.PmtPidOfProgram[k], base->A.PmtPidOfProgram[k]);
  }
  EXPECT_EQ(std::memcmp(&cfg.B.GhostTable, &base->B.GhostTable, sizeof(GhostPidTable)), 0);
  EXPECT_EQ(cfg.A.TransportStreamId, base->A.TransportStreamId);
  EXPECT_EQ(std::memcmp(cfg.A.NetworkName, base->A.NetworkName, sizeof cfg.A.NetworkName), 0);
}

// The braces fill ProposalOptions in member order. As the case names show, the second member gives
// a rate, the third turns on the auto rate and the fourth turns on pack mode.
INSTANTIATE_TEST_SUITE_P(Cases, ProposalInto,
                         testing::Values(IntoCase{"kept rate", {}}, IntoCase{"auto rate", {{}, std::nullopt, true}},
                                         IntoCase{"given rate", {{}, 30'000'000, false}},
                                         IntoCase{"pack mode", {{}, std::nullopt, false, true}}),
                         [](const testing::TestParamInfo<IntoCase>& param) {
                           std::string name = param.param.what;
                           // These names hold only letters and spaces, so replacing the spaces is
                           // enough.
                           std::ranges::replace(name, ' ', '_');
                           return name;
                         });

// Input 1 starts with 43 of its 44 map entries taken, so radio 5 fits and radio 6 would make 45.
// Input 2's "Base" repeats the base program's PMT, PIDs and name on another input. It becomes a
// new program with PIDs 32, 33 and 34, ID 2 in place of the base's ID, and the name Base~2.
TEST(ProposalInto, CountsTheBasesPidsServiceIdsAndMapEntriesAsTaken) {
  const auto base = NewConfig();
  // Input 1 holds 43 map entries: the base's program takes 3 (PCR, video, audio), 40 ghost entries.
  ProgramEntry& p = AddProgram(*base, 1, 256, 1, "Base");
  p.PcrPidIn = p.VideoPidIn = 100;
  p.PcrPidOut = p.VideoPidOut = 100;
  p.Audio[0].PidIn = 101;
  p.Audio[0].PidOut = 101;
  // Ghosts on PIDs 4000 to 4039, each sent out on its own PID.
  for (int g = 0; g < 40; ++g) AddGhost(*base, 1, static_cast<int16_t>(4000 + g), static_cast<int16_t>(4000 + g));
  // Pacing and both copies of the bit rate are set to 20,000,000, the rate the test expects the
  // draft to keep.
  SetPacing(*base, PacingForBitRate(20'000'000, true));
  base->A.NetworkParams.BitRate = base->B.NetworkParamsCopy.BitRate = 20'000'000;

  const auto proposal = ProposeOn(
      {{Input(1, {Radio(5, 300, 301), Radio(6, 310, 311)}), Input(2, {Tv(1, "Base", 256, 100, 101)})}}, {}, base.get());
  const MuxConfig& cfg = proposal->record;
  ASSERT_EQ(cfg.A.ProgramCount, 3);
  // Index 1 is radio 5: the base's program stays at index 0.
  EXPECT_EQ(cfg.A.Programs[1].ServiceId, 5);
  EXPECT_TRUE(AnyLineHas(proposal->leftOut, "input 1 service 6 \"R6\": input 1's PID map would hold 45 entries"));
  const ProgramEntry& moved = cfg.A.Programs[2];
  EXPECT_EQ(moved.ServiceId, 2);
  EXPECT_EQ(moved.PmtPid, 32);
  EXPECT_EQ(moved.VideoPidOut, 33);
  EXPECT_EQ(moved.Audio[0].PidOut, 34);
  EXPECT_EQ(Name(cfg, 2), "Base~2");
  EXPECT_TRUE(AnyLineHas(proposal->changed, "service ID moved to 2: the existing record has it"));
  EXPECT_EQ(ActiveBitRate(cfg), 20'000'000) << "the base's rate is kept";
  EXPECT_EQ(ActivePacing(cfg), ActivePacing(*base));
}

// The scan repeats the base's "Base 1", which is left out as already carried. "Other" shares audio
// 101 with it and must go out on the base's output PID for that audio. Radio 12's audio is the
// ghost's input PID 500 on input 2 and goes out on 500. Either way, no input PID is taken twice.
TEST(ProposalInto, LeavesWhatTheBaseCarriesAndSendsWhatItMapsWhereItSendsIt) {
  const auto base = EarlierDraft();  // input 1 service 10 "Base 1": 100, 101; ghost input 2 PID 500
  const auto proposal =
      ProposeOn({{Input(1, {Tv(10, "Base 1", 256, 100, 101), Service(11, "Other", 257, 110, {Video(110), Audio(101)})}),
                  Input(2, {Radio(12, 258, 500)})}},
                {}, base.get());
  const MuxConfig& cfg = proposal->record;
  // Two base programs plus "Other" and the radio.
  ASSERT_EQ(cfg.A.ProgramCount, 4);
  EXPECT_TRUE(
      AnyLineHas(proposal->leftOut,
                 "input 1 service 10 \"Base 1\": the existing record carries it already, as program 1 \"Base 1\""));
  EXPECT_EQ(cfg.A.Programs[2].Audio[0].PidOut, base->A.Programs[0].Audio[0].PidOut);
  EXPECT_EQ(cfg.A.Programs[3].Audio[0].PidOut, 500);
  for (const Finding& f : CheckConfiguration(cfg)) EXPECT_NE(f.code, finding_code::kDuplicatedInputPid) << f.message;
}

// A scan proposed again onto its own draft adds nothing: each service is recognised as carried,
// even when its ID was moved.
TEST(ProposalInto, TheDraftAScanMadeCarriesItsServicesAlreadyThoughTheirIdsMoved) {
  // Both inputs give service ID 101: the first draft moves input 2's to 1.
  const ScanReport scan{{Input(1, {Tv(101, "News", 4096, 256, 257)}), Input(2, {Tv(101, "Sport", 4096, 256, 257)})}};
  const auto first = ProposeOn(scan);
  ASSERT_EQ(first->record.A.ProgramCount, 2);
  const auto again = ProposeOn(scan, {}, &first->record);
  EXPECT_EQ(again->record.A.ProgramCount, 2);
  EXPECT_TRUE(AnyLineHas(again->leftOut, "input 1 service 101 \"News\": the existing record carries it already, as "
                                         "program 1 \"News\""));
  EXPECT_TRUE(AnyLineHas(again->leftOut, "input 2 service 101 \"Sport\": the existing record carries it already, as "
                                         "program 2 \"Sport\" (the same input PIDs)"))
      << testing::PrintToString(Lines(again->leftOut));
}

// ---- the record as a whole

TEST(ProposalRecord, AnEmptyBaseTakesTheFirstInputsTransportStreamIdAndTheAutoRate) {
  // The empty base takes its transport stream ID from the first input listed, input 2, not from
  // input 3's 7. No autoRate option is set, yet a rate is chosen and becomes the active one.
  const auto proposal = ProposeOn({{Input(2, {Tv(1, "A", 256, 100, 101)}, 0x4321), Input(3, {}, 7)}});
  // Compared as 16 bits, the width of a transport stream ID.
  EXPECT_EQ(static_cast<uint16_t>(proposal->record.A.TransportStreamId), 0x4321);
  EXPECT_EQ(FieldText(proposal->record.A.NetworkName, sizeof proposal->record.A.NetworkName), "");
  EXPECT_TRUE(AnyLineHas(proposal->changed, "the network name is empty"));
  ASSERT_TRUE(proposal->rateChosen);
  EXPECT_EQ(ActiveBitRate(proposal->record), *proposal->rateChosen);
}

// 22 services on input 1 and 12 on input 2 give 34 programs with a PCR. Adjustment is set on
// indexes 0 to 31 and stops at index 32, input 2's eleventh service, ID 111 "T11".
TEST(ProposalRecord, PcrAdjustmentStopsAtTheDevicesListOf32) {
  ScanReport scan = TwoEntryServices(22);
  std::vector<ScannedService> more;
  for (int n = 1; n <= 12; ++n)
    more.push_back(
        Service(static_cast<uint16_t>(100 + n), "T" + std::to_string(n), 1100 + n, 2100 + n, {Audio(2100 + n)}));
  scan.inputs.push_back(Input(2, std::move(more)));
  const auto proposal = ProposeOn(scan);
  ASSERT_EQ(proposal->record.A.ProgramCount, 34);
  EXPECT_EQ(proposal->record.A.Programs[31].PcrAdjust, 1);
  EXPECT_EQ(proposal->record.A.Programs[32].PcrAdjust, 0);
  EXPECT_TRUE(AnyLineHas(proposal->changed, "input 2 service 111 \"T11\": PCR passed without adjustment"));
}

// ---- the rate

struct RateCase {
  const char* what;
  ScanReport scan;
  bool pack;
  int64_t peaks;  // what the mapped PIDs' peaks add up to
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.what; }

// `scan` with PID `pid` of its first input needing `carried` bit/s for its bursts.
ScanReport WithBursts(ScanReport scan, int pid, int64_t carried) {
  for (ScannedPid& measured : scan.inputs.front().pids)
    if (measured.pid == pid) measured.rate.carried = carried;
  return scan;
}

class ProposalAutoRate : public testing::TestWithParam<RateCase> {};

// Rebuilds the wanted rate from the case's peaks, the table rate for the draft's program count and
// the margin percent. It then checks four things: the chosen rate is a whole number of steps, it
// is active with the matching pacing, it carries at least the wanted rate, and one step lower is
// either refused or carries less.
TEST_P(ProposalAutoRate, IsTheSmallestStepWhosePacingCarriesPeaksTablesAndMargin) {
  const RateCase& c = GetParam();
  ProposalOptions options;
  options.autoRate = true;
  options.pack = c.pack;
  const auto proposal = ProposeOn(c.scan, options);
  const MuxConfig& cfg = proposal->record;
  // Integer arithmetic: the margin multiplies before the division by 100, so the result is
  // truncated once.
  const int64_t wanted = (c.peaks + TableRate(cfg.A.ProgramCount)) * (100 + kAutoRateMarginPercent) / 100;
  ASSERT_TRUE(proposal->rateChosen);
  const int64_t rate = *proposal->rateChosen;
  EXPECT_EQ(rate % kAutoRateStep, 0);
  EXPECT_EQ(ActiveBitRate(cfg), rate);
  // The pacing's second argument is the opposite of pack mode, as everywhere in these tests.
  EXPECT_EQ(ActivePacing(cfg), PacingForBitRate(rate, !c.pack));
  EXPECT_GE(BitRateFromPacing(ActivePacing(cfg)), wanted) << "the pacing carries the peaks";
  const int64_t lower = rate - kAutoRateStep;
  // A lower rate that BitRateAccepted refuses also satisfies this check, so the smallest accepted
  // rate passes on that alone.
  EXPECT_TRUE(!BitRateAccepted(lower, !c.pack) || BitRateFromPacing(PacingForBitRate(lower, !c.pack)) < wanted)
      << "one step less would do";
  EXPECT_TRUE(AnyLineHas(proposal->changed, "bit rate " + std::to_string(rate) + " bit/s"));
}

// Worked peaks: one service is 4,000,000 + 192,000, with the PCR on PID 100 counted once. Two
// videos of 3,000,000 and 2,500,000 plus the shared audio's 256,000 counted once make 5,756,000. A
// PCR on its own PID 300 adds its 15,040. With bursts, the video counts its 3,000,000 over its
// 1,000,000 peak and the audio its 192,000 peak over 150,000, making 3,192,000. The PMT PIDs'
// 15,040 counts in none of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalAutoRate,
    testing::Values(
        // PCR on video counts once; the PMT is the device's, not the input's.
        RateCase{"one service",
                 {{Input(1, {Service(1, "A", 256, 100, {Video(100, 0x1B, 4'000'000), Audio(101, 0x04, 192'000)})})}},
                 false,
                 4'192'000},
        RateCase{"shared audio counted once",
                 {{Input(1, {Service(1, "A", 256, 100, {Video(100, 0x1B, 3'000'000), Audio(101, 0x04, 256'000)}),
                             Service(2, "B", 257, 110, {Video(110, 0x1B, 2'500'000), Audio(101, 0x04, 256'000)})})}},
                 false,
                 5'756'000},
        RateCase{"own PCR PID counted",
                 {{Input(1, {Service(1, "A", 256, 300, {Audio(101, 0x04, 128'000)})})}},
                 false,
                 128'000 + 15'040},
        // The video's bursts need more than its peak, the audio's less: each counts at the higher.
        RateCase{"bursts above the peak counted",
                 WithBursts(WithBursts({{Input(1, {Service(1, "A", 256, 100,
                                                           {Video(100, 0x1B, 1'000'000), Audio(101, 0x04, 192'000)})})}},
                                       100, 3'000'000),
                            101, 150'000),
                 false,
                 3'192'000},
        RateCase{"pack mode lowest rate",
                 {{Input(1, {Service(1, "A", 256, kNoPid, {Audio(101, 0x04, 1000)})})}},
                 true,
                 1000}),
    [](const testing::TestParamInfo<RateCase>& param) {
      std::string name = param.param.what;
      std::ranges::replace(name, ' ', '_');
      return name;
    });

TEST(ProposalRate, GivenIsStoredAsTheRateFieldStoresIt) {
  ProposalOptions options;
  // A rate given with pack mode is stored as given, with the pacing for that rate in pack mode.
  // rateChosen stays empty because nothing was chosen.
  options.bitRate = 38'000'000;
  options.pack = true;
  const auto proposal = ProposeOn({{Input(1, {Tv(1, "A", 256, 100, 101)})}}, options);
  EXPECT_EQ(ActiveBitRate(proposal->record), 38'000'000);
  EXPECT_EQ(ActivePacing(proposal->record), PacingForBitRate(38'000'000, false));
  EXPECT_FALSE(proposal->rateChosen);
}

// A mapped PID without a rate, from an input not scanned or a capture not timed, is said: the auto
// rate cannot count it.
TEST(ProposalRate, PidsTheScanDidNotMeasureAreSaid) {
  auto base = OneProgramExample();  // input 2: 101, 102
  ProposalOptions options;
  options.autoRate = true;
  const auto notScanned = ProposeOn({{Input(1, {Tv(1, "A", 256, 100, 101)})}}, options, base.get());
  EXPECT_TRUE(AnyLineHas(notScanned->changed, "input 2: PIDs 101, 102 were not measured, its capture was not "
                                              "scanned: the auto rate does not count them"));
  ScanReport untimed{{Input(1, {Tv(1, "A", 256, 100, 101)})}};
  // The same input as scanned, but not timed: its measured rates do not count.
  untimed.inputs.front().timed = false;
  const auto notTimed = ProposeOn(untimed, options);
  EXPECT_TRUE(AnyLineHas(notTimed->changed, "input 1: PIDs 100, 101 were not measured, its capture was not timed "
                                            "(--input-rate 1=BITRATE times it): the auto rate does not count them"))
      << testing::PrintToString(Lines(notTimed->changed));
}

// A rate kept from the base or given that carries less than the scan measured is said.
TEST(ProposalRate, ARateBelowWhatTheScanMeasuredIsSaid) {
  // The video's peak of 4,000,000 alone exceeds 3,000,000, so a kept base rate or a given rate of
  // 3,000,000 is too little, while 8,000,000 carries it. In the second case the given rate
  // replaces the base's 38,000,000.
  const ScanReport scan{{Input(1, {Service(1, "A", 256, 100, {Video(100, 0x1B, 4'000'000), Audio(101)})})}};
  const struct {
    const char* what;
    int64_t baseRate;
    std::optional<int64_t> given;
    bool said;
  } cases[] = {{"the base's rate kept", 3'000'000, std::nullopt, true},
               {"a rate given", 38'000'000, 3'000'000, true},
               {"a base rate that carries it", 8'000'000, std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh base on each pass, since SetPacing changes it.
    auto base = OneProgramExample();
    SetPacing(*base, PacingForBitRate(c.baseRate, true));
    ProposalOptions options;
    options.bitRate = c.given;
    const auto proposal = ProposeOn(scan, options, base.get());
    EXPECT_EQ(AnyLineHas(proposal->changed, "the output will overflow"), c.said)
        << testing::PrintToString(Lines(proposal->changed));
  }
}

}  // namespace
