/*
 * Table-driven checks of CheckConfiguration: each CheckCase applies one change to a fresh
 * TwoPrograms fixture, and Summary cuts the findings down to severity, code, program numbers,
 * ghost entries and PID so they compare with the expected list in order. Further tests cover the
 * SDT-length warning on VariedConfig records, the full wording of single findings, and the program
 * and input fields a finding carries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CheckFixtures.h"
#include "check/ConfigurationCheck.h"
#include "config/Cp1252.h"
#include "image/Capacity.h"

namespace {

namespace code = finding_code;

// What a case expects of one finding: severity, code, programs and ghost entries concerned, PID.
struct Expected {
  Severity severity;
  std::string_view code;
  std::vector<int> programs;
  std::vector<int> ghosts;
  // Left empty when the finding names no PID, as for service IDs, names, emptiness and capacity.
  std::optional<int> pid;
  // The defaulted comparison includes the order of programs and ghosts, so expected lists must be
  // written in the order the findings give them.
  bool operator==(const Expected&) const = default;
};

// gtest prints mismatched vectors through this, so a failing case shows each finding in the same
// short form as the table.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  out << SeverityName(e.severity) << ' ' << e.code << " programs";
  for (int k : e.programs) out << ' ' << k;
  out << " ghosts";
  for (int g : e.ghosts) out << ' ' << g;
  if (e.pid) out << " pid " << *e.pid;
  return out;
}

// Program references shrink to their numbers and their names are dropped. Findings keep
// CheckConfiguration's order, which the expected lists follow: errors before warnings, and the
// whole configuration before programs before ghost entries alone.
std::vector<Expected> Summary(const std::vector<Finding>& findings) {
  std::vector<Expected> summary;
  for (const Finding& f : findings) {
    Expected e{f.severity, f.code, {}, f.ghostEntries, f.pid};
    for (const ProgramRef& p : f.programs) e.programs.push_back(p.number);
    summary.push_back(e);
  }
  return summary;
}

struct CheckCase {
  const char* what;
  std::function<void(MuxConfig&)> change;  // applied to TwoPrograms()
  std::vector<Expected> expected;
};

// Lets gtest name a failing parameter by its description.
std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.what; }

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// Each case expects exactly the listed findings, so a missing or an extra one fails it; an empty
// list says the change is fine.
const CheckCase kCheckCases[] = {
    {"the fixture as it is", [](MuxConfig&) {}, {}},
    // Clashes, and sharing that is none
    {"audio of one input on video of another",
     [](MuxConfig& c) { Itv(c).Audio[0].PidOut = 257; },
     {{E, code::kPidClash, {1, 2}, {}, 257}}},
    {"one audio shared by two programs of one input",
     [](MuxConfig& c) {
       // News on input 1 maps PID 102 to 258 just as BBC does: it is the same stream on the same
       // PID, so sharing it is no clash.
       ProgramEntry& news = AddProgram(c, 1, 768, 3, "News");
       news.Audio[0].PidIn = 102;
       news.Audio[0].PidOut = 258;
     },
     {}},
    {"one program twice, under another service ID and PMT",
     [](MuxConfig& c) {
       ProgramEntry& again = AddProgram(c, 1, 768, 3, "BBC~2");
       // Copying BBC whole and then giving the copy its own service ID and PMT leaves both sending
       // input 1's 101 and 102 on 257 and 258. One clash is expected for programs 1 and 3,
       // reported at 257.
       again = Bbc(c);
       again.ServiceId = 3;
       again.PmtPid = 768;
     },
     {{E, code::kPidClash, {1, 3}, {}, 257}}},
    {"ghost entry on another program's PMT PID",
     [](MuxConfig& c) { AddGhost(c, 3, 300, 512); },
     {{E, code::kPidClash, {2}, {2}, 512}}},
    {"two PMTs on one PID", [](MuxConfig& c) { SetPmtPid(c, 1, 256); }, {{E, code::kPidClash, {1, 2}, {}, 256}}},
    {"PCR from another input PID on the video PID",
     [](MuxConfig& c) { Bbc(c).PcrPidIn = 100; },
     {{E, code::kPidClash, {1}, {}, 257}}},
    // PIDs the device keeps, and values that are no PID
    {"audio on the PAT", [](MuxConfig& c) { Bbc(c).Audio[0].PidOut = 0; }, {{E, code::kReservedPid, {1}, {}, 0}}},
    {"video and PCR on the NIT",
     [](MuxConfig& c) { Bbc(c).VideoPidOut = Bbc(c).PcrPidOut = 16; },
     {{E, code::kReservedPid, {1}, {}, 16}}},
    {"data on the SDT",
     [](MuxConfig& c) {
       // Without a PID IN, the finding would be the missing input at 8191, as in the audio-out
       // cases below; with one, PID OUT 17 itself is reported.
       Itv(c).Data[0].PidIn = 103;
       Itv(c).Data[0].PidOut = 17;
     },
     {{E, code::kReservedPid, {2}, {}, 17}}},
    {"PMT on the null PID", [](MuxConfig& c) { SetPmtPid(c, 0, kNoPid); }, {{E, code::kReservedPid, {1}, {}, 8191}}},
    {"video above 8191",
     [](MuxConfig& c) { Itv(c).VideoPidOut = Itv(c).PcrPidOut = 9000; },
     {{E, code::kNotAPid, {2}, {}, 9000}}},
    {"negative PMT PID", [](MuxConfig& c) { SetPmtPid(c, 1, -1); }, {{E, code::kNotAPid, {2}, {}, -1}}},
    {"ghost entry on the SDT", [](MuxConfig& c) { AddGhost(c, 4, 40, 17); }, {{E, code::kReservedPid, {}, {2}, 17}}},
    {"ghost entry out on the null PID",
     [](MuxConfig& c) { AddGhost(c, 4, 40, 8191); },
     {{E, code::kReservedPid, {}, {2}, 8191}}},
    {"ghost entry out above 8191",
     [](MuxConfig& c) { AddGhost(c, 4, 40, 8192); },
     {{E, code::kNotAPid, {}, {2}, 8192}}},
    {"ghost entry taking the null PID",
     [](MuxConfig& c) { AddGhost(c, 4, 8191, 40); },
     {{E, code::kReservedPid, {}, {2}, 8191}}},
    {"ghost entry taking a PID above 8191",
     [](MuxConfig& c) { AddGhost(c, 4, 8200, 40); },
     {{E, code::kNotAPid, {}, {2}, 8200}}},
    // A program stream sent out with no input PID carries nothing; no clash or copy is made of it
    {"audio out with no PID IN",
     [](MuxConfig& c) { Bbc(c).Audio[1].PidOut = 301; },
     {{E, code::kReservedPid, {1}, {}, 8191}}},
    {"PCR with no PID IN on the video PID",
     [](MuxConfig& c) { Itv(c).PcrPidIn = kNoPid; },
     {{E, code::kReservedPid, {2}, {}, 8191}}},
    {"two streams of a program with no PID IN",
     [](MuxConfig& c) {
       // Each of the two streams gives its own finding, both at 8191, which is how kNoPid is
       // reported (see the PMT on the null PID case).
       Bbc(c).Audio[1].PidOut = 301;
       Bbc(c).Data[0].PidOut = 302;
     },
     {{E, code::kReservedPid, {1}, {}, 8191}, {E, code::kReservedPid, {1}, {}, 8191}}},
    {"data taking a PID above 8191",
     [](MuxConfig& c) {
       // The finding names input PID 9000; PID OUT 600 is a valid PID and raises nothing.
       Itv(c).Data[0].PidIn = 9000;
       Itv(c).Data[0].PidOut = 600;
     },
     {{E, code::kNotAPid, {2}, {}, 9000}}},
    {"data with a PID IN but no PID OUT is no stream", [](MuxConfig& c) { Itv(c).Data[0].PidIn = 103; }, {}},
    // Service IDs
    {"service ID 0", [](MuxConfig& c) { SetServiceId(c, 1, 0); }, {{E, code::kServiceIdZero, {2}, {}, {}}}},
    {"one service ID twice", [](MuxConfig& c) { SetServiceId(c, 1, 1); }, {{E, code::kServiceIdTwice, {1, 2}, {}, {}}}},
    // What Send refuses
    {"nothing to send",
     [](MuxConfig& c) {
       // Zero programs and zero ghost entries give the single kEmpty error, naming no program,
       // ghost or PID.
       c.A.ProgramCount = 0;
       c.B.GhostTable.Count = 0;
     },
     {{E, code::kEmpty, {}, {}, {}}}},
    {"45 map entries on input 4",
     [](MuxConfig& c) {
       // These 45 entries on input 4 alone draw kCapacity, which names no program, ghost entry or
       // PID.
       for (int16_t g = 0; g < 45; ++g) AddGhost(c, 4, static_cast<int16_t>(1000 + g), static_cast<int16_t>(1000 + g));
     },
     {{E, code::kCapacity, {}, {}, {}}}},
    // Warnings
    {"input PID copied to a ghost entry",
     [](MuxConfig& c) { AddGhost(c, 1, 102, 600); },
     {{W, code::kDuplicatedInputPid, {1}, {2}, 102}}},
    {"PCR in without PCR out",
     [](MuxConfig& c) { Itv(c).PcrPidOut = kNoPid; },
     {{W, code::kPcrNotAnnounced, {2}, {}, 101}}},
    {"audio on a DVB table PID",
     [](MuxConfig& c) { Bbc(c).Audio[0].PidOut = 20; },
     {{W, code::kDvbReservedPid, {1}, {}, 20}}},
    {"PMT on PID 31", [](MuxConfig& c) { SetPmtPid(c, 1, 31); }, {{W, code::kDvbReservedPid, {2}, {}, 31}}},
    {"PID 32 is free", [](MuxConfig& c) { SetPmtPid(c, 1, 32); }, {}},
    {"ghost entry passing the TDT through", [](MuxConfig& c) { AddGhost(c, 2, 20, 20); }, {}},
    {"one name twice, blanks aside",
     [](MuxConfig& c) { SetServiceName(c, 1, "BBC "); },
     {{W, code::kNameTwice, {1, 2}, {}, {}}}},
    {"blank name", [](MuxConfig& c) { SetServiceName(c, 1, "  "); }, {{W, code::kEmptyName, {2}, {}, {}}}},
    // Names receivers read in another table than the tool writes them in
    {"accented service name, provider and network name",
     [](MuxConfig& c) {
       // The three accented names give three warnings in order: the network name with no program,
       // then program 1 for its provider, then program 2 for its service name.
       SetServiceName(c, 1, "R\xE1" "dio");
       StoreName(c.A.Services[0].ProviderName, 10, 10, "S\xE3o");
       SetNetworkName(c, "Pa\xEDs");
     },
     {{W, code::kNameShownOtherwise, {}, {}, {}},
      {W, code::kNameShownOtherwise, {1}, {}, {}},
      {W, code::kNameShownOtherwise, {2}, {}, {}}}},
    {"an accented network name without programs goes out in no NIT",
     [](MuxConfig& c) {
       // The ghost entry keeps the configuration from being empty, so no kEmpty error clouds the
       // point.
       SetNetworkName(c, "Pa\xEDs");
       c.A.ProgramCount = 0;
       AddGhost(c, 1, 100, 100);
     },
     {}},
    // Order: errors first; the whole configuration, then by program, then ghost entries only
    {"several at once",
     [](MuxConfig& c) {
       // The fixture's ghost is entry 1 and these 44 are entries 2 to 45, so the next one, on PID
       // 17, is ghost entry 46. Together they make the 45 entries on input 4 that trigger
       // kCapacity.
       for (int16_t g = 0; g < 44; ++g) AddGhost(c, 4, static_cast<int16_t>(1000 + g), static_cast<int16_t>(1000 + g));
       AddGhost(c, 4, 40, 17);
       // Service ID 0 and the blank name both fall on program 2; DVB table PID 20 falls on program
       // 1.
       SetServiceId(c, 1, 0);
       Bbc(c).Audio[0].PidOut = 20;
       SetServiceName(c, 1, "");
     },
     {{E, code::kCapacity, {}, {}, {}},
      {E, code::kServiceIdZero, {2}, {}, {}},
      {E, code::kReservedPid, {}, {46}, 17},
      {W, code::kDvbReservedPid, {1}, {}, 20},
      {W, code::kEmptyName, {2}, {}, {}}}},
};

class CheckRules : public ::testing::TestWithParam<CheckCase> {};

// Each case starts from a fresh fixture, so no change leaks into the next one.
TEST_P(CheckRules, FindsExactlyWhatTheCaseBreaks) {
  auto cfg = TwoPrograms();
  GetParam().change(*cfg);
  EXPECT_EQ(Summary(CheckConfiguration(*cfg)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckRules, ::testing::ValuesIn(kCheckCases));

// The image tests' varied records carry every kind of stream, shared PCRs and PMTs on the null PID,
// all on distinct PIDs: nothing to find, until the SDT grows past DVB's section limit at 34 programs.
TEST(CheckVariedRecords, OnlyTheSdtLengthIsFoundAndOnlyFrom34Programs) {
  // 33 and 34 bracket the limit; from 34 programs on, the one finding is kSdtTooLong, which names
  // no program.
  for (int n : {1, 6, 33, 34, 100}) {
    const auto cfg = VariedConfig(n);
    const std::vector<Expected> expected =
        n > 33 ? std::vector<Expected>{{W, code::kSdtTooLong, {}, {}, {}}} : std::vector<Expected>{};
    EXPECT_EQ(Summary(CheckConfiguration(*cfg)), expected) << n << " programs";
  }
}

TEST(CheckMessages, NameEachSourceAndTheSendRefusals) {
  // Each configuration below breaks exactly one rule, so the message of its single finding can be
  // compared.
  auto clash = TwoPrograms();
  Itv(*clash).Audio[0].PidOut = 257;
  auto copied = TwoPrograms();
  AddGhost(*copied, 1, 102, 600);
  auto ghostIn = TwoPrograms();
  AddGhost(*ghostIn, 4, 8191, 40);
  auto audioNoIn = TwoPrograms();
  Bbc(*audioNoIn).Audio[1].PidOut = 301;
  auto dataAbove = TwoPrograms();
  Itv(*dataAbove).Data[0].PidIn = 9000;
  Itv(*dataAbove).Data[0].PidOut = 600;
  auto empty = TwoPrograms();
  empty->A.ProgramCount = 0;
  empty->B.GhostTable.Count = 0;
  auto full = TwoPrograms();
  for (int16_t g = 0; g < 45; ++g) AddGhost(*full, 4, static_cast<int16_t>(1000 + g), static_cast<int16_t>(1000 + g));
  auto twice = TwoPrograms();
  ProgramEntry& again = AddProgram(*twice, 1, 768, 3, "BBC~2");
  again = Bbc(*twice);
  again.ServiceId = 3;
  again.PmtPid = 768;
  auto accented = TwoPrograms();
  SetServiceName(*accented, 1, "R\xE1" "dio Sul");

  // Messages are compared whole. The empty and capacity texts come from kNothingToSend and
  // ImageCapacityProblem instead of being written out.
  const std::pair<const MuxConfig*, std::string> cases[] = {
      {clash.get(),
       "PID 257 is video and PCR of program 1 \"BBC\" (input 1 PID 101) and audio 1 of program 2 \"ITV\" (input 2 PID "
       "102)"},
      {copied.get(),
       "input 1 PID 102 leaves on PIDs 258 (audio 1 of program 1 \"BBC\") and 600 (ghost entry 2); the device may not "
       "copy one PID to two"},
      {ghostIn.get(), "ghost entry 2 takes input 4 PID 8191: it is the null PID and ends the input map"},
      {audioNoIn.get(), "audio 2 of program 1 \"BBC\" has PID OUT 301 but no PID IN: nothing is carried on it"},
      {dataAbove.get(), "data 1 of program 2 \"ITV\" takes input 2 PID 9000: not a PID (PIDs run from 0 to 8191)"},
      {twice.get(),
       "program 1 \"BBC\" and program 3 \"BBC~2\" send the same streams of input 1 on the same PIDs 257 and 258: one "
       "service goes on air twice"},
      {empty.get(), std::string(kNothingToSend)},
      {accented.get(),
       "program 2's name \"R\u00e1dio Sul\" shows on receivers as \"R\u00c6dio Sul\": the tables carry it in "
       "Windows-1252 without a DVB character table"},
      {full.get(), *ImageCapacityProblem(*full)},
  };
  // ASSERT stops a configuration that gives other than one finding before findings[0] is read, and
  // the streamed message names the case.
  for (const auto& [cfg, message] : cases) {
    const std::vector<Finding> findings = CheckConfiguration(*cfg);
    ASSERT_EQ(findings.size(), 1u) << message;
    EXPECT_EQ(findings[0].message, message);
  }
}

TEST(CheckNumbers, CarryTheProgramNamesAndTheInputOfAnInputPid) {
  auto cfg = TwoPrograms();
  // PID 102 of input 1 already feeds BBC's audio 1. This copy to 600 gives the one warning, which
  // names program 1 with its name and input 1 as the PID's input.
  AddGhost(*cfg, 1, 102, 600);
  const std::vector<Finding> findings = CheckConfiguration(*cfg);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].programs, (std::vector<ProgramRef>{{1, "BBC"}}));
  EXPECT_EQ(findings[0].input, 1);
  EXPECT_EQ(findings[0].pid, 102);
}

}  // namespace
