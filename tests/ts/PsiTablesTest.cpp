/*
 * Checks the PAT, PMT, SDT and NIT readers on sections built byte by byte. Each field they give
 * back is traced to the bytes that carry it. Any length that runs past its loop or section makes
 * the whole section unreadable, and each reader refuses sections of other tables.
 */
#include "ts/PsiTables.h"

#include <gtest/gtest.h>

#include <vector>

#include "CaptureBuilders.h"
#include "SectionBytes.h"
#include "image/PsiSection.h"

namespace {

// A PMT of program 7: PCR on 0x100, video 0x100, AC-3 audio as a private stream with a language,
// DVB subtitles, and a CA descriptor on the program.
Bytes SamplePmt() {
  // Laid out as the PCR PID and the program info loop, then for each stream a type byte, a PID and
  // a descriptor loop; the two 0x06 entries tell their kind only through descriptors.
  const Bytes body = Concat({Pid(0x100), Loop(DescriptorBytes(kCaDescriptorTag, {0x0B, 0x00, 0xE1, 0x23})),
                             {0x1B}, Pid(0x100), Loop({}),
                             {0x06}, Pid(0x101),
                             Loop(Concat({DescriptorBytes(kAc3DescriptorTag, {0x00}),
                                          DescriptorBytes(kLanguageDescriptorTag, Concat({Text("por"), {0x01}}))})),
                             {0x06}, Pid(0x102),
                             Loop(DescriptorBytes(kSubtitlingDescriptorTag,
                                             Concat({Text("eng"), {0x10, 0x00, 0x01, 0x00, 0x02}})))});
  return LongSection(kPmtTableId, 7, body, 3);
}

TEST(PsiTables, PatGivesTheNetworkAndEachProgram) {
  // Program 0 gives the network PID 0x10 and program 7 its PMT PID 0x1000; extension 0x0456 and
  // version 5 come back in the head.
  const Bytes section = LongSection(kPatTableId, 0x0456, Concat({{0, 0}, Pid(0x10), {0, 7}, Pid(0x1000)}), 5);
  const auto pat = ReadPatSection(section);
  ASSERT_TRUE(pat);
  EXPECT_EQ(pat->head.extension, 0x0456);
  EXPECT_EQ(pat->head.version, 5);
  ASSERT_EQ(pat->entries.size(), 2u);
  EXPECT_EQ(pat->entries[0].programNumber, 0);
  EXPECT_EQ(pat->entries[0].pid, 0x10);
  EXPECT_EQ(pat->entries[1].programNumber, 7);
  EXPECT_EQ(pat->entries[1].pid, 0x1000);
}

TEST(PsiTables, PmtKeepsEveryDescriptorAndDecodesLanguagesAndSubtitles) {
  const auto pmt = ReadPmtSection(SamplePmt());
  ASSERT_TRUE(pmt);
  EXPECT_EQ(pmt->head.extension, 7);
  EXPECT_EQ(pmt->pcrPid, 0x100);
  // Scrambled because of the CA descriptor in the program's own loop, not on any stream.
  EXPECT_TRUE(pmt->scrambled());
  ASSERT_EQ(pmt->streams.size(), 3u);
  EXPECT_EQ(pmt->streams[0].streamType, 0x1B);
  EXPECT_TRUE(pmt->streams[0].descriptors.empty());
  const PmtStream& audio = pmt->streams[1];
  EXPECT_EQ(audio.pid, 0x101);
  ASSERT_EQ(audio.descriptors.size(), 2u);
  EXPECT_TRUE(audio.hasDescriptor(kAc3DescriptorTag));
  ASSERT_EQ(audio.languages.size(), 1u);
  EXPECT_EQ(audio.languages[0].code, "por");
  // The byte after the language code, 0x01, is the audio type.
  EXPECT_EQ(audio.languages[0].audioType, 1);
  const PmtStream& subtitles = pmt->streams[2];
  ASSERT_EQ(subtitles.subtitles.size(), 1u);
  EXPECT_EQ(subtitles.subtitles[0].language, "eng");
  // After "eng": subtitling type 0x10, composition page 0x0001, ancillary page 0x0002.
  EXPECT_EQ(subtitles.subtitles[0].type, 0x10);
  EXPECT_EQ(subtitles.subtitles[0].compositionPage, 1);
  EXPECT_EQ(subtitles.subtitles[0].ancillaryPage, 2);
}

TEST(PsiTables, TeletextGivesEachPagesLanguageTypeAndNumber) {
  const Bytes teletext =
      DescriptorBytes(kTeletextDescriptorTag, Concat({Text("swe"), {0x11, 0x00}, Text("nor"), {0x29, 0x88}}));
  const auto pmt =
      ReadPmtSection(LongSection(kPmtTableId, 7, Concat({Pid(0x100), Loop({}), {0x06}, Pid(0x103), Loop(teletext)})));
  ASSERT_TRUE(pmt);
  const std::vector<TeletextEntry>& pages = pmt->streams.at(0).teletexts;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].language, "swe");
  // Each page's type byte holds the type in its top five bits and the magazine in its low three,
  // so 0x11 gives 2 and 1 and 0x29 gives 5 and 1; the next byte is the page number as it stands.
  EXPECT_EQ(pages[0].type, 0x02);
  EXPECT_EQ(pages[0].magazine, 1);
  EXPECT_EQ(pages[0].page, 0x00);
  EXPECT_EQ(pages[1].language, "nor");
  EXPECT_EQ(pages[1].type, 0x05);
  EXPECT_EQ(pages[1].magazine, 1);
  EXPECT_EQ(pages[1].page, 0x88);
}

TEST(PsiTables, SdtNamesComeThroughTheirCharacterTables) {
  // Service type 0x01, then a 5-byte provider and a 7-byte name, each led by selector 0x15 for
  // UTF-8: 0x15, S, 0xC3, 0xA3, o, space and P make seven bytes.
  const Bytes service = DescriptorBytes(kServiceDescriptorTag, Concat({{0x01, 5}, Text("\x15Rede"), {7}, Text("\x15S\xC3\xA3o P")}));
  // original_network_id 1 and a reserved byte; service_id 7 with both EIT flags set by 0xFF; 0x90
  // gives running_status 4 in its top three bits and free_CA_mode in the next, with the loop
  // length's high bits zero.
  const Bytes body = Concat({{0x00, 0x01, 0xFF}, {0x00, 0x07, 0xFF}, {0x90, static_cast<uint8_t>(service.size())},
                             service});
  const Bytes section = LongSection(kSdtActualTableId, 0x0456, body);
  const auto sdt = ReadSdtSection(section);
  ASSERT_TRUE(sdt);
  EXPECT_EQ(sdt->originalNetworkId, 1);
  ASSERT_EQ(sdt->services.size(), 1u);
  const SdtService& s = sdt->services[0];
  EXPECT_EQ(s.serviceId, 7);
  EXPECT_TRUE(s.eitSchedule);
  EXPECT_TRUE(s.eitPresentFollowing);
  EXPECT_TRUE(s.freeCaMode);
  EXPECT_EQ(s.runningStatus, 4);
  EXPECT_EQ(s.serviceType, 0x01);
  EXPECT_EQ(s.provider, "Rede");
  EXPECT_EQ(s.name, "São P");
  // nameBytes keeps the name as carried, selector included, while name is decoded.
  EXPECT_EQ(s.nameBytes, Text("\x15S\xC3\xA3o P"));
}

TEST(PsiTables, NitGivesItsNameAndTransportStreams) {
  // One transport stream: id 0x0456, original network 0x0001, and a descriptor of tag 0x41 kept as
  // raw data.
  const Bytes ts = Concat({{0x04, 0x56, 0x00, 0x01}, Loop(DescriptorBytes(0x41, {0x00, 0x07, 0x01}))});
  // The network name reads through the default table, 0xC2 before 'a' giving á.
  const Bytes body = Concat({Loop(DescriptorBytes(kNetworkNameDescriptorTag, Text("Rede \xC2" "a"))), Loop(ts)});
  const auto nit = ReadNitSection(LongSection(kNitActualTableId, 0x0001, body));
  ASSERT_TRUE(nit);
  EXPECT_EQ(nit->networkName, "Rede \u00E1");
  ASSERT_EQ(nit->transportStreams.size(), 1u);
  EXPECT_EQ(nit->transportStreams[0].transportStreamId, 0x0456);
  EXPECT_EQ(nit->transportStreams[0].descriptors[0].data, (Bytes{0x00, 0x07, 0x01}));
}

// A section whose own lengths disagree with it is not read at all: its CRC may hold (a multiplexer
// computed it over what it wrote), so only the lengths tell.
TEST(PsiTables, ASectionWhoseLoopsRunPastItIsNone) {
  struct Case {
    const char* what;
    Bytes section;
  };
  // 0xF0 0x10 claims 16 bytes of program info, and only two follow.
  const Bytes overrunningProgramInfo = LongSection(kPmtTableId, 7, Concat({Pid(0x100), {0xF0, 0x10}, {0x09, 0x02}}));
  // A 3-byte loop holding a descriptor of length 4.
  const Bytes descriptorPastLoop =
      LongSection(kPmtTableId, 7, Concat({Pid(0x100), {0xF0, 0x03}, {0x0A, 0x04, 'e', 'n', 'g', 0x00}}));
  // After the empty program loop only 2 of a stream entry's 5 bytes follow.
  const Bytes cutStreamEntry = LongSection(kPmtTableId, 7, Concat({Pid(0x100), Loop({}), {0x02, 0xE1}}));
  // A PAT entry takes 4 bytes; 3 are given.
  const Bytes patHalfEntry = LongSection(kPatTableId, 1, Bytes{0x00, 0x07, 0xE1});
  // A service whose 5-byte descriptor loop holds a 3-byte service descriptor whose name length of
  // 9 reaches beyond it.
  const Bytes serviceNamePastDescriptor =
      LongSection(kSdtActualTableId, 1, Concat({{0, 1, 0xFF, 0, 7, 0xFD, 0x80, 5}, {0x48, 3, 0x01, 0, 9}}));
  Bytes lengthDisagrees = SamplePmt();
  // A byte beyond what section_length covers.
  lengthDisagrees.push_back(0);
  // A 6-byte transport stream loop whose one entry claims a 5-byte descriptor loop with nothing
  // after it.
  const Bytes nitStreamsPastLoop =
      LongSection(kNitActualTableId, 1, Concat({Loop({}), {0xF0, 0x06}, {0x04, 0x56, 0, 1, 0xF0, 0x05}}));
  const std::vector<Case> cases{
      {"PMT program_info_length past the section", overrunningProgramInfo},
      {"PMT descriptor past its loop", descriptorPastLoop},
      {"PMT stream entry cut", cutStreamEntry},
      {"PAT entry cut", patHalfEntry},
      {"SDT service name past its descriptor", serviceNamePastDescriptor},
      {"section longer than its section_length", lengthDisagrees},
      {"NIT transport stream descriptors past the loop", nitStreamsPastLoop},
      {"too short for a head", {0x02, 0xB0, 0x01, 0x00}},
      {"nothing", {}},
  };
  // Every reader must refuse every case, whatever table id the section carries.
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadPmtSection(c.section)) << c.what;
    EXPECT_FALSE(ReadPatSection(c.section)) << c.what;
    EXPECT_FALSE(ReadSdtSection(c.section)) << c.what;
    EXPECT_FALSE(ReadNitSection(c.section)) << c.what;
  }
}

TEST(PsiTables, EachReaderTakesOnlyItsOwnTables) {
  const Bytes pmt = SamplePmt();
  EXPECT_FALSE(ReadPatSection(pmt));
  EXPECT_FALSE(ReadSdtSection(pmt));
  EXPECT_FALSE(ReadNitSection(pmt));
  // The SDT reader takes the other-transport table id as well as the actual one.
  const Bytes sdtOther = LongSection(kSdtOtherTableId, 1, Bytes{0x00, 0x01, 0xFF});
  EXPECT_TRUE(ReadSdtSection(sdtOther));
  EXPECT_FALSE(ReadPmtSection(sdtOther));
}

}  // namespace
