/*
 * Checks DiffConfigurations against copies of TwoPrograms. Each DiffCase changes B and lists the
 * expected lines, one per field that means something, while bytes without meaning give none.
 * Further tests show programs paired by service ID or by name, and by position when both changed.
 * They also show that ghost entries are compared regardless of order but counted one by one, and
 * that the WhatGetReadsBack scope drops what ReadBack does not bring back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CheckFixtures.h"
#include "check/ConfigurationDiff.h"
#include "config/Cp1252.h"
#include "config/RecordOps.h"

namespace {

// Keeps only each difference's text, in the order DiffConfigurations returns them.
std::vector<std::string> Lines(const std::vector<Difference>& differences) {
  std::vector<std::string> lines;
  for (const Difference& d : differences) lines.push_back(d.line);
  return lines;
}

std::vector<std::string> DiffLines(const MuxConfig& a, const MuxConfig& b, DiffScope scope = DiffScope::Everything) {
  return Lines(DiffConfigurations(a, b, scope));
}

struct DiffCase {
  const char* what;
  std::function<void(MuxConfig&)> change;  // applied to B, a copy of TwoPrograms()
  std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const DiffCase& c) { return out << c.what; }

// Each case expects exactly these lines in this order; an empty list means B must read as equal to
// A.
const DiffCase kDiffCases[] = {
    {"nothing", [](MuxConfig&) {}, {}},
    // Output settings
    {"network name", [](MuxConfig& c) { SetNetworkName(c, "Other"); }, {"network name \"Example\" -> \"Other\""}},
    {"transport stream id", [](MuxConfig& c) { c.A.TransportStreamId = 2; }, {"transport stream id 1 -> 2"}},
    {"pacing",
     [](MuxConfig& c) {
       // Starting from ActivePacing keeps every other pacing field equal, so the two lines come
       // only from gap 9 and the byte gap. The packet gaps print as all ten values on one line.
       Pacing pacing = ActivePacing(c);
       pacing.PacketGap[9] = 7;
       pacing.ByteGap = 3;
       SetPacing(c, pacing);
     },
     {"packet gaps 0 0 0 0 0 0 0 0 0 0 -> 0 0 0 0 0 0 0 0 0 7", "byte gap 0 -> 3"}},
    {"bit rate", [](MuxConfig& c) { c.A.NetworkParams.BitRate = 38000000; }, {"bit rate 0 -> 38000000"}},
    // A program's fields
    {"audio PID out",
     [](MuxConfig& c) { Itv(c).Audio[0].PidOut = 515; },
     {"program 2 \"ITV\": audio 1 PID out 514 -> 515"}},
    {"audio PID in", [](MuxConfig& c) { Itv(c).Audio[0].PidIn = 99; }, {"program 2 \"ITV\": audio 1 PID in 102 -> 99"}},
    {"audio type", [](MuxConfig& c) { Itv(c).Audio[0].Type = 4; }, {"program 2 \"ITV\": audio 1 type MPEG1 -> AC3"}},
    {"an audio added",
     [](MuxConfig& c) {
       // Filling a free slot reports PID in, PID out and type, each from none, in that order.
       Bbc(c).Audio[1] = {1, 103, 259, 0, 0};
     },
     {"program 1 \"BBC\": audio 2 PID in none -> 103", "program 1 \"BBC\": audio 2 PID out none -> 259",
      "program 1 \"BBC\": audio 2 type none -> MPEG2"}},
    {"video type and PID",
     [](MuxConfig& c) {
       // Lines follow the differ's field order, PID out before type, not the order in which the
       // fields were set.
       Bbc(c).VideoType = 1;
       Bbc(c).VideoPidOut = 260;
     },
     {"program 1 \"BBC\": video PID out 257 -> 260", "program 1 \"BBC\": video type MPEG2 -> H.264"}},
    {"PCR",
     [](MuxConfig& c) {
       // Three changed fields give three lines; PCR adjust prints as off and on.
       Bbc(c).PcrPidIn = 100;
       Bbc(c).PcrPidOut = 256;
       Bbc(c).PcrAdjust = 1;
     },
     {"program 1 \"BBC\": PCR PID in 101 -> 100", "program 1 \"BBC\": PCR PID out 257 -> 256",
      "program 1 \"BBC\": PCR adjust off -> on"}},
    {"input", [](MuxConfig& c) { c.A.InputOfProgram[1] = 4; }, {"program 2 \"ITV\": input 2 -> 4"}},
    {"PMT PID", [](MuxConfig& c) { SetPmtPid(c, 1, 600); }, {"program 2 \"ITV\": PMT PID 512 -> 600"}},
    {"PMT PID of the PMT packet alone",
     [](MuxConfig& c) { Itv(c).PmtPid = 600; },
     {"program 2 \"ITV\": PMT PID 512 -> 512 (PMT packet 600)"}},
    {"generate PMT", [](MuxConfig& c) { Itv(c).GeneratePmt = 0; }, {"program 2 \"ITV\": generate PMT on -> off"}},
    {"service ID, paired by name",
     [](MuxConfig& c) { SetServiceId(c, 1, 7); },
     {"program 2 \"ITV\": service ID 2 -> 7"}},
    {"name, paired by service ID",
     [](MuxConfig& c) { SetServiceName(c, 1, "ITV2"); },
     {"program 2 \"ITV\": name \"ITV\" -> \"ITV2\""}},
    {"provider and EIT flags",
     [](MuxConfig& c) {
       // The provider is written through StoreName, as the record holds names; both EIT flags
       // print as off and on.
       StoreName(c.A.Services[0].ProviderName, sizeof c.A.Services[0].ProviderName, kNameBytes, "Beeb");
       c.A.Services[0].EitPresentFollowing = 1;
       c.A.Services[0].EitSchedule = 1;
     },
     {"program 1 \"BBC\": provider \"Example\" -> \"Beeb\"", "program 1 \"BBC\": EIT present/following off -> on",
      "program 1 \"BBC\": EIT schedule off -> on"}},
    {"subtitles",
     [](MuxConfig& c) {
       DataStream& d = Itv(c).Data[1];
       // A subtitle stream in a free data slot gives six lines, all from none, with the type and
       // subtitling type in hex.
       d = {1, 104, 516, 0, 1, "por", 0x10};
     },
     {"program 2 \"ITV\": data 2 PID in none -> 104", "program 2 \"ITV\": data 2 PID out none -> 516",
      "program 2 \"ITV\": data 2 type none -> 0x82", "program 2 \"ITV\": data 2 subtitles none -> on",
      "program 2 \"ITV\": data 2 subtitle language none -> \"por\"",
      "program 2 \"ITV\": data 2 subtitling type none -> 0x10"}},
    // Programs and ghost entries on one side only
    {"a program added", [](MuxConfig& c) { AddProgram(c, 3, 768, 3, "News"); }, {"program 3 \"News\": only in B"}},
    {"a program removed", [](MuxConfig& c) { c.A.ProgramCount = 1; }, {"program 2 \"ITV\": only in A"}},
    {"a ghost entry changed",
     [](MuxConfig& c) { c.B.GhostTable.PidOut[0] = 19; },
     {"ghost input 3 PID 18 -> 18: only in A", "ghost input 3 PID 18 -> 19: only in B"}},
    // Bytes without meaning
    {"slots, streams and bytes that mean nothing",
     [](MuxConfig& c) {
       // None of these is reported: a program slot past ProgramCount, reserved and gap bytes,
       // Claimed flags, fields of unused stream slots and ghost entries past Count.
       c.A.InputOfProgram[5] = 3;
       c.A.Programs[5].ServiceId = 99;
       c.A.Reserved1[0] = c.A.Reserved2[7] = 1;
       c.A.NetworkParams.Gap[2] = 1;
       Bbc(c).Gap1[0] = Bbc(c).Gap2[1] = 1;
       Bbc(c).Audio[0].Claimed = Bbc(c).Data[0].Claimed = 1;
       Bbc(c).Audio[2].Type = 4;              // unused slot
       Bbc(c).Data[0].PidIn = 77;             // unused slot
       Itv(c).Data[0].SubtitlingType = 0x20;  // unused slot
       c.B.GhostTable.PidIn[200] = 5;         // beyond the count
     },
     {}},
};

class DiffFields : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffFields, OneLinePerFieldOfMeaning) {
  const auto a = TwoPrograms();
  auto b = TwoPrograms();
  GetParam().change(*b);
  // A stays as the fixture was built; only B carries the case's change.
  EXPECT_EQ(DiffLines(*a, *b), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiffFields, ::testing::ValuesIn(kDiffCases));

TEST(DiffPairing, ProgramsAreFoundByServiceIdAfterReordering) {
  const auto a = TwoPrograms();
  auto b = NewConfig();
  // The byte copy makes B equal to A before the programs are moved.
  std::memcpy(b.get(), a.get(), sizeof(MuxConfig));
  RemoveProgram(*b, 0, b->A.ProgramCount);  // ITV first, then BBC back behind it
  ProgramEntry& bbc = AddProgram(*b, 1, 256, 1, "BBC");
  // Overwriting the new entry with A's BBC leaves only its position changed, which pairing by
  // service ID ignores.
  bbc = Bbc(*a);
  EXPECT_EQ(DiffLines(*a, *b), std::vector<std::string>{});

  bbc.Audio[0].PidOut = 259;
  SetServiceName(*b, 1, "BBC One");
  // A moved program shows its number in A, then its place in B; the name printed is A's.
  EXPECT_EQ(DiffLines(*a, *b), (std::vector<std::string>{"program 1 \"BBC\" (2 in B): name \"BBC\" -> \"BBC One\"",
                                                         "program 1 \"BBC\" (2 in B): audio 1 PID out 258 -> 259"}));
  const std::vector<Difference> differences = DiffConfigurations(*a, *b, DiffScope::Everything);
  // Besides the text, a program difference keeps each side's program reference with that side's
  // own name, plus the field and both values as strings.
  EXPECT_EQ(differences[0].kind, DifferenceKind::ProgramField);
  EXPECT_EQ(differences[0].programA, (ProgramRef{1, "BBC"}));
  EXPECT_EQ(differences[0].programB, (ProgramRef{2, "BBC One"}));
  EXPECT_EQ(differences[1].field, "audio 1 PID out");
  EXPECT_EQ(differences[1].valueA, "258");
  EXPECT_EQ(differences[1].valueB, "259");
}

TEST(DiffPairing, ByPositionWhenServiceIdAndNameBothChanged) {
  const auto a = TwoPrograms();
  auto b = TwoPrograms();
  // With both its keys changed, ITV pairs by position. Its two changes therefore show as field
  // lines, not as one program only in A and another only in B.
  SetServiceId(*b, 1, 9);
  SetServiceName(*b, 1, "Nine");
  EXPECT_EQ(DiffLines(*a, *b), (std::vector<std::string>{"program 2 \"ITV\": name \"ITV\" -> \"Nine\"",
                                                         "program 2 \"ITV\": service ID 2 -> 9"}));
}

TEST(DiffGhosts, OrderIsIgnoredAndEachEntryCounts) {
  auto a = TwoPrograms();
  auto b = TwoPrograms();
  AddGhost(*a, 1, 200, 201);
  AddGhost(*a, 2, 300, 301);
  AddGhost(*b, 2, 300, 301);
  AddGhost(*b, 1, 200, 201);
  // Swapping entries 0 and 2 in all three parallel arrays reorders the table without changing any
  // entry.
  std::swap(b->B.GhostTable.PidIn[0], b->B.GhostTable.PidIn[2]);
  std::swap(b->B.GhostTable.PidOut[0], b->B.GhostTable.PidOut[2]);
  std::swap(b->B.GhostTable.Input[0], b->B.GhostTable.Input[2]);
  EXPECT_EQ(DiffLines(*a, *b), std::vector<std::string>{});

  // A's single copy does not match this extra copy. It is reported once, as entry 4, since the
  // fixture's entry and the two added ones are 1 to 3.
  AddGhost(*b, 2, 300, 301);  // the same entry a second time
  const std::vector<Difference> differences = DiffConfigurations(*a, *b, DiffScope::Everything);
  ASSERT_EQ(Lines(differences), std::vector<std::string>{"ghost input 2 PID 300 -> 301: only in B"});
  EXPECT_EQ(differences[0].kind, DifferenceKind::GhostOnlyInB);
  EXPECT_EQ(differences[0].ghost->entry, 4);
}

// ---- scope: what Get brings back

// Changes the image does not carry, or carries in another form than the record keeps.
void ChangeBeyondTheImage(MuxConfig& cfg) {
  cfg.A.NetworkParams.BitRate = 38000000;
  SetNetworkName(cfg, " Example ");
  ProgramEntry& p = cfg.A.Programs[0];
  p.VideoType = 4;                                                    // outside the table: goes out as MPEG-2
  // The loop swaps slot 3 with 2, then 2 with 1, then 1 with 0, so [A0 A1 A2 A3] becomes [A3 A0 A1
  // A2].
  for (int j = 3; j > 0; --j) std::swap(p.Audio[j], p.Audio[j - 1]);  // a gap before the audio streams
  cfg.A.Services[0].EitSchedule = 2;
  ProgramEntry& last = cfg.A.Programs[cfg.A.ProgramCount - 1];
  // Both changes are guarded: PCR adjust only where there is no PCR out, and subtitling type only
  // on data streams without subtitles.
  if (last.PcrPidOut == kNoPid) last.PcrAdjust = 1;
  for (DataStream& d : last.Data)
    if (!d.SubtitleEnabled) d.SubtitlingType = 0x99;
  AddGhost(cfg, 6, 7000, 7000);  // only inputs 1..4 come back
}

TEST(DiffScope, WhatGetReadsBackOfItsOwnImageIsNoDifference) {
  // The Everything check proves the changes did alter the record, so an empty scoped diff means
  // the scope left them out.
  for (int n : {1, 6, 13, 42, 100}) {
    auto cfg = VariedConfig(n);
    ChangeBeyondTheImage(*cfg);
    const auto back = ReadBack(*cfg);
    EXPECT_EQ(DiffLines(*cfg, *back, DiffScope::WhatGetReadsBack), std::vector<std::string>{}) << n << " programs";
    EXPECT_FALSE(DiffLines(*cfg, *back, DiffScope::Everything).empty()) << n << " programs";
  }
}

TEST(DiffScope, WhatGetReadsBackStillSeesAChangedPid) {
  const auto cfg = VariedConfig(12);
  auto device = ReadBack(*cfg);
  // 0x1F00 and 0x1F01 print as 7936 and 7937.
  device->A.Programs[3].Audio[0].PidOut = 0x1F00;
  device->B.GhostTable.PidIn[0] = 0x1F01;
  const std::vector<std::string> lines = DiffLines(*cfg, *device, DiffScope::WhatGetReadsBack);
  // A changed PID in makes the ghost a different entry: one line only in A and one only in B,
  // after the program line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "program 4 \"Prog 003\": audio 1 PID out " + std::to_string(cfg->A.Programs[3].Audio[0].PidOut) +
                          " -> 7936");
  EXPECT_NE(lines[1].find(": only in A"), std::string::npos);
  EXPECT_NE(lines[2].find("PID 7937 -> "), std::string::npos);
}

TEST(DiffScope, GhostOnlyConfigurationsLeaveTheTablesSettingsOut) {
  auto a = NewConfig();
  AddGhost(*a, 1, 100, 100);
  // Without programs, the transport stream ID and network name are left out of WhatGetReadsBack,
  // while Everything still lists both.
  a->A.TransportStreamId = 5;
  SetNetworkName(*a, "Net");
  auto b = NewConfig();
  AddGhost(*b, 1, 100, 100);
  EXPECT_EQ(DiffLines(*a, *b, DiffScope::WhatGetReadsBack), std::vector<std::string>{});
  EXPECT_EQ(DiffLines(*a, *b, DiffScope::Everything),
            (std::vector<std::string>{"network name \"Net\" -> \"\"", "transport stream id 5 -> 0"}));
}

}  // namespace
