/*
 * Checks ParsePlayedBackImage against images made by BuildImagePackets. A record written to an
 * image and parsed back must match byte for byte, and parsing into an existing record must keep
 * what the image does not carry. Parse copies a base record, or starts from NewConfig, so each
 * test sees the parser's effect on a known start, and it returns the result together with the PSI
 * version the parser left. The bad-image tests corrupt, cut or replace packets and check that only
 * the damaged table is lost and that counts stay in range. The section checks run
 * TableSectionsIntact on CRCs, missing sections and packets that follow the control packets.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "image/ControlPackets.h"
#include "image/ImageLayout.h"
#include "image/ImageParser.h"
#include "image/ImageWriter.h"
#include "image/PsiSection.h"
#include "image/Crc32.h"

namespace {

// Owns the parsed record so that it lives as long as the result.
struct Parsed {
  std::unique_ptr<MuxConfig> cfg;
  ParsedImage result;
  // Goes in as the caller's value and holds what the parser left afterwards: the image's version
  // in a round trip, the caller's 7 when there is no PAT.
  int psiVersion;
};

// Parses `image` into `base` (a zero record when none is given), as Get does into the live record.
Parsed Parse(std::span<const uint8_t> image, const MuxConfig* base = nullptr, int psiVersion = -1) {
  // The base is copied, so the caller's record is never changed by a parse.
  Parsed parsed{base ? std::make_unique<MuxConfig>(*base) : NewConfig(), {}, psiVersion};
  parsed.result = ParsePlayedBackImage(image, *parsed.cfg, parsed.psiVersion);
  return parsed;
}

std::vector<uint8_t> ImageOf(const MuxConfig& cfg, int psiVersion = 1) {
  return Flatten(BuildImagePackets(cfg, psiVersion));
}

// The pointer points into the vector and is valid only until the vector reallocates.
uint8_t* PacketAt(std::vector<uint8_t>& image, int index) { return image.data() + PacketOffset(index); }
std::span<const uint8_t> PacketBytesAt(const std::vector<uint8_t>& image, int index) {
  return std::span(image).subspan(PacketOffset(index), kPacketSize);
}

// After editing a table packet, make its CRC right again, so only the edit is wrong.
void Recrc(std::vector<uint8_t>& image, int index) {
  // Recomputes the section CRC over the edited packet so that TableSectionsIntact and the parser
  // see a valid section.
  SetSectionCrc(std::span(PacketAt(image, index), kPacketSize));
}

// ---- round trips

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, ParsingTheImageGivesBackTheRecord) {
  const int n = GetParam();
  auto original = VariedConfig(n);
  // Keeps the version within the five-bit range of PSI version_number, e.g. 40 programs give
  // version 8.
  const int version = n % 32;
  const Parsed back = Parse(ImageOf(*original, version));
  EXPECT_TRUE(back.result.patFound);
  EXPECT_EQ(back.result.programCount, n);
  EXPECT_EQ(back.result.networkNameText, "Example TV");
  EXPECT_EQ(back.result.badMapPackets, 0);
  EXPECT_EQ(back.psiVersion, version);
  EXPECT_TRUE(SameRecord(*back.cfg, *original));
}

INSTANTIATE_TEST_SUITE_P(Programs, RoundTrip, ::testing::Values(1, 2, 5, 6, 7, 11, 12, 13, 40, 41, 42, 43, 83, 84, 99, 100));

// The sample program must come back on input 2 with no ghost entries.
TEST(RoundTrip, OneProgramExampleComesBackOnInputTwo) {
  const auto cfg = OneProgramExample();
  const Parsed back = Parse(ImageOf(*cfg));
  EXPECT_EQ(back.cfg->A.ProgramCount, 1);
  EXPECT_EQ(back.cfg->A.InputOfProgram[0], 2);
  EXPECT_STREQ(back.cfg->A.Services[0].ServiceName, "One");
  EXPECT_EQ(back.cfg->B.GhostTable.Count, 0);
  EXPECT_TRUE(SameRecord(*back.cfg, *cfg));
}

// Streams written from gapped slots come back packed: Audio[2] returns in Audio[0] and Data[1] in
// Data[0], each with its input PID, and the emptied slots read kNoPid.
TEST(RoundTrip, StreamsComeBackPackedIntoTheFirstSlotsWithTheirInputPids) {
  auto cfg = NewConfig();
  ProgramEntry& p = AddProgram(*cfg, 1, 0x100, 1, "Gaps");
  p.Audio[2] = {3, 0x42, 0x52, 0, 0};
  p.Data[1].PidIn = 0x43;
  p.Data[1].PidOut = 0x53;
  p.Data[1].Type = 1;
  const Parsed back = Parse(ImageOf(*cfg));
  const ProgramEntry& q = back.cfg->A.Programs[0];
  EXPECT_EQ(q.Audio[0].PidOut, 0x52);
  EXPECT_EQ(q.Audio[0].PidIn, 0x42);
  EXPECT_EQ(q.Audio[0].Type, 3);
  EXPECT_EQ(q.Audio[2].PidOut, kNoPid);
  EXPECT_EQ(q.Data[0].PidOut, 0x53);
  EXPECT_EQ(q.Data[0].PidIn, 0x43);
  EXPECT_EQ(q.Data[0].Type, 1);
  EXPECT_EQ(q.Data[1].PidOut, kNoPid);
}

// The radio's PCR shares its audio PID; the TV program's own PCR entry must still go to the TV
// program and not become a ghost.
TEST(RoundTrip, PcrOnAnAudioPidLeavesTheNextProgramsPcrEntryToThatProgram) {
  auto cfg = NewConfig();
  ProgramEntry& radio = AddProgram(*cfg, 1, 0x100, 1, "Radio");
  radio.Audio[0].PidIn = radio.PcrPidIn = 0x20;
  radio.Audio[0].PidOut = radio.PcrPidOut = 0x30;
  ProgramEntry& tv = AddProgram(*cfg, 1, 0x101, 2, "TV");
  tv.PcrPidIn = 0x21;
  tv.PcrPidOut = 0x31;
  tv.VideoPidIn = 0x22;
  tv.VideoPidOut = 0x32;
  const Parsed back = Parse(ImageOf(*cfg));
  EXPECT_EQ(back.cfg->A.Programs[1].PcrPidIn, 0x21);
  EXPECT_EQ(back.cfg->B.GhostTable.Count, 0);
  EXPECT_TRUE(SameRecord(*back.cfg, *cfg));
}

// Video type 3 is written as MPEG-2 and data type 5 as 0x06, and both read back as 0.
TEST(RoundTrip, DataCodesOutsideTheTableAndVideoTypeThreeComeBackAsWritten) {
  auto cfg = NewConfig();
  ProgramEntry& p = AddProgram(*cfg, 1, 0x100, 1, "Odd");
  p.VideoPidIn = p.VideoPidOut = 0x40;
  p.VideoType = 3;  // written as MPEG-2
  p.Data[0].PidIn = p.Data[0].PidOut = 0x41;
  p.Data[0].Type = 5;  // written as 0x06
  const Parsed back = Parse(ImageOf(*cfg));
  EXPECT_EQ(back.cfg->A.Programs[0].VideoType, 0);
  EXPECT_EQ(back.cfg->A.Programs[0].Data[0].Type, 0);
}

// ---- what Get does besides inverting the writer

TEST(Parse, LeftoverMapEntriesBecomeGhostsAndNoneLeftEmptiesTheTable) {
  // The ghost count follows the image and not the nine stale ghosts in the base record; an image
  // with no leftover map entries leaves the table empty.
  auto cfg = VariedConfig(3);
  const std::vector<uint8_t> image = ImageOf(*cfg);
  auto stale = NewConfig();
  for (int g = 0; g < 9; ++g) AddGhost(*stale, 2, 1, 1);

  const Parsed withGhosts = Parse(image, stale.get());
  EXPECT_EQ(withGhosts.cfg->B.GhostTable.Count, cfg->B.GhostTable.Count);

  auto noGhosts = VariedConfig(3);
  noGhosts->B.GhostTable.Count = 0;
  EXPECT_EQ(Parse(ImageOf(*noGhosts), stale.get()).cfg->B.GhostTable.Count, 0);
}

// With a header but no PAT, the programs and the transport stream ID are cleared and the pacing
// copy and ghosts come from the image, while NetworkParams and the version 7 stay as they were.
TEST(Parse, HeaderWithoutPatEmptiesThePrograms) {
  auto ghostsOnly = NewConfig();
  AddGhost(*ghostsOnly, 2, 0x50, 0x60);
  AddGhost(*ghostsOnly, 4, 0x51, 0x61);
  Pacing pacing;
  pacing.PacketGap = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  pacing.ByteGap = 3;
  StorePacing(ghostsOnly->B.NetworkParamsCopy, pacing);

  auto live = VariedConfig(4);  // what the window held before Get
  const Pacing before = PacingOf(live->A.NetworkParams);
  const Parsed back = Parse(ImageOf(*ghostsOnly), live.get(), 7);
  EXPECT_FALSE(back.result.patFound);
  EXPECT_EQ(back.result.programCount, 0);
  EXPECT_EQ(back.result.networkNameText, "");
  EXPECT_EQ(back.psiVersion, 7);
  EXPECT_EQ(back.cfg->A.ProgramCount, 0);
  EXPECT_EQ(back.cfg->A.TransportStreamId, 0);
  EXPECT_EQ(PacingOf(back.cfg->B.NetworkParamsCopy), pacing);
  EXPECT_EQ(PacingOf(back.cfg->A.NetworkParams), before);
  ASSERT_EQ(back.cfg->B.GhostTable.Count, 2);
  EXPECT_EQ(back.cfg->B.GhostTable.Input[1], 4);
  EXPECT_EQ(back.cfg->B.GhostTable.PidOut[1], 0x61);
}

// With the header and the PAT both missing, the live programs, their count and the transport
// stream ID are kept.
TEST(Parse, ImageWithoutHeaderOrPatKeepsTheProgramsAndTheirCount) {
  auto live = VariedConfig(4);
  std::vector<uint8_t> image = ImageOf(*VariedConfig(4));
  PacketAt(image, kHeaderIndex)[0] = 0x00;
  PacketAt(image, kPatIndex)[0] = 0x00;
  const Parsed back = Parse(image, live.get());
  EXPECT_EQ(back.cfg->A.ProgramCount, 4);
  EXPECT_EQ(back.cfg->A.TransportStreamId, live->A.TransportStreamId);
}

// ---- bad input: never a crash, never a write outside the record, and the damaged table alone is lost

TEST(BadImage, EveryTruncationIsSafeAndLosesOnlyWhatIsMissing) {
  // Cuts the image every 47 bytes, so partial packets are tried as well; e.g. cut 470 leaves two
  // whole packets.
  auto cfg = VariedConfig(12);
  const std::vector<uint8_t> full = ImageOf(*cfg);
  const Parsed complete = Parse(full);
  for (std::size_t cut = 0; cut < full.size(); cut += 47) {
    SCOPED_TRACE("image cut to " + std::to_string(cut) + " bytes");
    const Parsed part = Parse(std::span(full).first(cut));
    const int whole = static_cast<int>(cut / kPacketSize);  // packets fully present
    EXPECT_EQ(part.result.patFound, whole > kPatIndex);
    // The four map packets missing from the cut: with whole equal to kFirstInputMapIndex + 1,
    // three are missing; the clamp keeps the count between 0 and 4.
    EXPECT_EQ(part.result.badMapPackets, std::clamp(kFirstInputMapIndex + 4 - whole, 0, 4));
    if (whole <= kPatIndex) continue;
    EXPECT_EQ(part.cfg->A.ProgramCount, 12);
    const PsiLayout layout = PsiLayout::ForPrograms(12);
    for (int k = 0; k < 12; ++k) {
      // A PMT PID matches the full parse only when that PMT's packet is whole.
      const bool pmtPresent = whole > layout.PmtIndex(k);
      EXPECT_EQ(part.cfg->A.Programs[k].PmtPid == complete.cfg->A.Programs[k].PmtPid, pmtPresent) << k;
    }
    // The last service name is present only when the SDT and all of its continuation packets are
    // whole.
    const bool sdtPresent = whole > layout.SdtIndex() + layout.sdtContinuations;
    EXPECT_EQ(std::strcmp(part.cfg->A.Services[11].ServiceName, complete.cfg->A.Services[11].ServiceName) == 0,
              sdtPresent);
  }
}

// Breaks PMT 3's sync byte, input 3's map and the NIT's sync byte, then checks that each loss
// stays within its own table.
TEST(BadImage, WrongSyncBytesLoseOnlyTheirTable) {
  auto cfg = VariedConfig(6);
  const PsiLayout layout = PsiLayout::ForPrograms(6);
  std::vector<uint8_t> image = ImageOf(*cfg);
  PacketAt(image, layout.PmtIndex(3))[0] = 0x48;
  PacketAt(image, kFirstInputMapIndex + 2)[1] = 0x02;  // input 3's map is not a map
  PacketAt(image, layout.NitIndex())[0] = 0xB8;
  auto stale = NewConfig();
  SetNetworkName(*stale, "Old");
  const Parsed back = Parse(image, stale.get());
  EXPECT_EQ(back.result.badMapPackets, 1);
  EXPECT_EQ(back.result.networkNameText, "");
  EXPECT_STREQ(back.cfg->A.NetworkName, "Old");
  // PMT 3 is lost, but the program keeps its service ID from the other tables.
  EXPECT_EQ(back.cfg->A.Programs[3].PmtPid, kNoPid);
  EXPECT_EQ(back.cfg->A.Programs[3].ServiceId, cfg->A.Programs[3].ServiceId);
  EXPECT_EQ(back.cfg->A.Programs[4].PmtPid, cfg->A.Programs[4].PmtPid);
  EXPECT_EQ(back.cfg->A.InputOfProgram[2], 0) << "program 2 sits on input 3";
  EXPECT_EQ(back.cfg->A.InputOfProgram[1], 2);
}

TEST(BadImage, PatClaimingMoreThanThePacketHoldsIsNoPat) {
  auto cfg = VariedConfig(3);
  std::vector<uint8_t> image = ImageOf(*cfg);
  uint8_t* pat = PacketAt(image, kPatIndex);
  // 1033 bytes cannot fit in one packet; 0xB0 keeps the flag bits of that byte while its low
  // nibble takes the length's top bits.
  const int claimed = 13 + 4 * 255;
  pat[6] = static_cast<uint8_t>(0xB0 | claimed >> 8);
  pat[7] = static_cast<uint8_t>(claimed & 0xFF);
  auto live = VariedConfig(5);
  const Parsed back = Parse(image, live.get());
  EXPECT_FALSE(back.result.patFound);
  EXPECT_EQ(back.cfg->A.ProgramCount, 0) << "the header is there, so the device holds no readable programs";
}

TEST(BadImage, PatWithAMissingOrMalformedSectionIsNoPat) {
  auto live = VariedConfig(5);
  std::vector<uint8_t> image = ImageOf(*VariedConfig(100));
  // Byte 11 is section_number in a packet whose section starts after the pointer byte; 100
  // programs give at least three PAT sections.
  PacketAt(image, kPatIndex + 2)[11] = 7;  // the third section carries the wrong section_number
  Recrc(image, kPatIndex + 2);
  Parsed back = Parse(image, live.get());
  EXPECT_FALSE(back.result.patFound);
  EXPECT_EQ(back.cfg->A.ProgramCount, 0);

  auto ten = VariedConfig(10);
  std::size_t mapEntries = 0;
  // With no PAT there are no programs, so every map entry of the ten-program record must become a
  // ghost.
  for (int i = 0; i < kAsiInputs; ++i) mapEntries += InputMapEntries(*ten, i).size();
  // last_section_number 2 and 255 both announce sections that the single-section image lacks.
  for (int last : {0x02, 0xFF}) {  // sections announced that the image does not hold
    std::vector<uint8_t> single = ImageOf(*ten);
    PacketAt(single, kPatIndex)[12] = static_cast<uint8_t>(last);
    Recrc(single, kPatIndex);
    back = Parse(single, live.get());
    EXPECT_FALSE(back.result.patFound) << "last_section_number " << last;
    EXPECT_EQ(back.cfg->B.GhostTable.Count, static_cast<int>(mapEntries)) << "no programs: every entry is a ghost";
  }
  const std::vector<uint8_t> fifty = ImageOf(*VariedConfig(50));
  back = Parse(std::span(fifty).first(PacketOffset(kPatIndex + 1)), live.get());
  EXPECT_FALSE(back.result.patFound) << "image ends after the first PAT section";
}

// BitRate and Reserved1 are not in the image, so the values of the live record must survive the
// parse.
TEST(Parse, KeepsWhatTheImageDoesNotCarry) {
  auto live = NewConfig();
  live->A.NetworkParams.BitRate = live->B.NetworkParamsCopy.BitRate = 38000000;
  live->A.Reserved1[0] = 0x5A;
  const Parsed back = Parse(ImageOf(*VariedConfig(3)), live.get());
  EXPECT_EQ(back.cfg->A.NetworkParams.BitRate, 38000000);
  EXPECT_EQ(back.cfg->B.NetworkParamsCopy.BitRate, 38000000);
  EXPECT_EQ(back.cfg->A.Reserved1[0], 0x5A);
}

TEST(BadImage, NameLengthPointingOutsideThePacketKeepsTheOldName) {
  auto cfg = VariedConfig(2);
  std::vector<uint8_t> image = ImageOf(*cfg);
  const int nit = PsiLayout::ForPrograms(2).NitIndex();
  auto stale = NewConfig();
  SetNetworkName(*stale, "Old");
  // The name starts at byte 17, so lengths of 172 and 255 run past the packet's 188 bytes; the
  // name is then not read and the old one stays.
  for (int length : {172, 255}) {
    PacketAt(image, nit)[16] = static_cast<uint8_t>(length);
    Recrc(image, nit);
    const Parsed back = Parse(image, stale.get());
    EXPECT_STREQ(back.cfg->A.NetworkName, "Old");
    EXPECT_EQ(back.result.networkNameText, "");
  }
  // 17 + 171 = 188 ends exactly at the packet's end, so the name is read and then cut to the
  // field, leaving room for the terminating NUL.
  PacketAt(image, nit)[16] = 171;  // up to the packet's last byte: read, cut to the field
  Recrc(image, nit);
  const Parsed back = Parse(image, stale.get());
  EXPECT_EQ(back.result.networkNameText.size(), sizeof cfg->A.NetworkName - 1);
  EXPECT_EQ(back.cfg->A.NetworkName[sizeof cfg->A.NetworkName - 1], '\0');
}

TEST(BadImage, PmtLengthsPointingOutsideThePacketOrSectionAreBounded) {
  auto cfg = NewConfig();
  ProgramEntry& p = AddProgram(*cfg, 1, 0x100, 1, "P");
  p.VideoPidIn = p.VideoPidOut = 0x40;
  p.Audio[0].PidIn = p.Audio[0].PidOut = 0x41;
  p.Data[0].PidIn = p.Data[0].PidOut = 0x42;
  p.Data[0].SubtitleEnabled = 1;
  std::memcpy(p.Data[0].LanguageCode, "por", 4);
  p.Data[0].SubtitlingType = 0x10;
  const std::vector<uint8_t> image = ImageOf(*cfg);
  const int pmt = PsiLayout::ForPrograms(1).PmtIndex(0);

  {  // section_length past the packet: the PMT is not read
    std::vector<uint8_t> bad = image;
    // 0xBF puts all ones in section_length's top bits, giving a length far past the packet.
    PacketAt(bad, pmt)[6] = 0xBF;
    const Parsed back = Parse(bad);
    EXPECT_EQ(back.cfg->A.Programs[0].PmtPid, kNoPid);
    EXPECT_EQ(back.cfg->A.Programs[0].VideoPidOut, kNoPid);
  }
  {  // the audio entry's ES_info_length runs past the section: the loop ends there
    std::vector<uint8_t> bad = image;
    // Entries start at byte 29 and take five bytes each without descriptors, so this byte is in
    // the audio entry's ES_info_length.
    PacketAt(bad, pmt)[29 + 5 + 3] = 0xFF;
    Recrc(bad, pmt);
    const Parsed back = Parse(bad);
    EXPECT_EQ(back.cfg->A.Programs[0].VideoPidOut, 0x40);
    EXPECT_EQ(back.cfg->A.Programs[0].Audio[0].PidOut, kNoPid);
    EXPECT_EQ(back.cfg->A.Programs[0].Data[0].PidOut, kNoPid);
  }
  {  // subtitle descriptors shorter than the writer's layout: the stream comes back without subtitles
    std::vector<uint8_t> bad = image;
    uint8_t* packet = PacketAt(bad, pmt);
    // The data entry follows the video and audio entries, 39 bytes in; its stream_type must be
    // 0x06 and its ES_info_length 19.
    const std::size_t data = 29 + 5 + 5;
    ASSERT_EQ(packet[data], 0x06);
    ASSERT_EQ(packet[data + 4], 19);
    // Shrink the entry to three bytes of descriptors and the section with it.
    packet[data + 4] = 3;
    // Moves the four CRC bytes up to follow the three kept descriptor bytes, and section_length
    // drops by 19 - 3 = 16.
    std::memmove(packet + data + 5 + 3, packet + data + 5 + 19, 4);
    packet[7] = static_cast<uint8_t>(packet[7] - 16);
    Recrc(bad, pmt);
    const Parsed back = Parse(bad);
    EXPECT_EQ(back.cfg->A.Programs[0].Data[0].PidOut, 0x42);
    EXPECT_EQ(back.cfg->A.Programs[0].Data[0].SubtitleEnabled, 0);
  }
}

TEST(BadImage, GarbageOfEveryLengthIsSafe) {
  std::vector<uint8_t> garbage(188 * 40);
  uint32_t state = 1;
  // A fixed linear congruential generator fills the bytes, so every run sees the same garbage.
  for (uint8_t& b : garbage) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  // Alternating sync bytes make half the packets start like packets and half not.
  for (int index = 0; index < 40; ++index) garbage[PacketOffset(index)] = index % 2 ? 0x47 : 0xB8;
  // The lengths include empty input, a partial packet, one packet and whole multiples of 188 (2068
  // is 11 packets, 2256 is 12).
  for (std::size_t length : {0u, 1u, 187u, 188u, 2068u, 2256u, 188u * 40}) {
    auto live = VariedConfig(3);
    const Parsed back = Parse(std::span(garbage).first(length), live.get());
    // Only ranges are checked: counts must stay within the record's limits whatever the input.
    EXPECT_GE(back.cfg->A.ProgramCount, 0);
    EXPECT_LE(back.cfg->A.ProgramCount, kMaxPrograms);
    EXPECT_GE(back.cfg->B.GhostTable.Count, 0);
    EXPECT_LE(back.cfg->B.GhostTable.Count, kMaxGhostEntries);
  }
}

// ---- the sections Get checks before it makes a record of a play-back

TEST(SectionCheck, EveryTableSectionMustHoldItsCrc) {
  const int n = 12;  // two SDT continuation packets
  auto cfg = VariedConfig(n);
  // The record is changed before the image is built, so program 4's PMT is written on the null
  // PID.
  cfg->A.Programs[4].GeneratePmt = 0;  // a PMT on the null PID keeps its section and CRC
  const std::vector<uint8_t> image = ImageOf(*cfg);
  const PsiLayout layout = PsiLayout::ForPrograms(n);
  struct Case {
    const char* what;
    std::size_t at;  // the byte changed; npos: none
    bool intact;
  };
  constexpr std::size_t kUnchanged = std::string::npos;
  const Case cases[] = {
      {"the image as built", kUnchanged, true},
      {"a PAT entry", PacketOffset(kPatIndex) + kSectionBodyAt + 2, false},
      {"the NIT's name", PacketOffset(layout.NitIndex()) + kSectionBodyAt + 5, false},
      {"a service in an SDT continuation", PacketOffset(layout.SdtIndex() + 1) + 20, false},
      {"a PMT's CRC", PacketOffset(layout.PmtIndex(n - 1)) + SectionCrcOffset(PacketBytesAt(image, layout.PmtIndex(n - 1))), false},
      {"the PMT on the null PID", PacketOffset(layout.PmtIndex(4)) + kSectionBodyAt, false},
      {"stuffing after a section", PacketOffset(layout.PmtIndex(0)) + kPacketSize - 3, true},
      {"an input map (no CRC to tell)", PacketOffset(kFirstInputMapIndex) + 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> changed = image;
    // Flipping bit 0x10 changes the byte without changing the image's length.
    if (c.at != kUnchanged) changed[c.at] ^= 0x10;
    EXPECT_EQ(TableSectionsIntact(changed), c.intact);
  }
}

TEST(SectionCheck, EveryTableThePatAnnouncesMustBeThere) {
  const std::vector<uint8_t> image = ImageOf(*VariedConfig(45));  // two PAT sections
  const PsiLayout layout = PsiLayout::ForPrograms(45);
  ASSERT_EQ(layout.patSections, 2);
  ASSERT_TRUE(TableSectionsIntact(image));
  // Every prefix that ends after the first PAT packet but before the last packet lacks a table the
  // PAT announces.
  for (int packets = kPatIndex + 1; packets < layout.PacketCount(); ++packets)
    EXPECT_FALSE(TableSectionsIntact(std::span(image).first(PacketOffset(packets)))) << packets << " packets";

  std::vector<uint8_t> secondPat = image;
  // Flipping a bit in the second PAT section breaks that section's CRC.
  secondPat[PacketOffset(kPatIndex + 1) + kSectionBodyAt] ^= 0x01;
  EXPECT_FALSE(TableSectionsIntact(secondPat));
}

TEST(SectionCheck, AnImageOfGhostPidsOnlyHasNoSectionsButNothingMayFollowItsControlPackets) {
  auto ghosts = NewConfig();
  AddGhost(*ghosts, 1, 0x300, 0x301);
  const std::vector<uint8_t> image = ImageOf(*ghosts);
  // A ghost-only record builds just the control packets, and such an image passes.
  ASSERT_EQ(image.size(), PacketOffset(kControlPacketsWithHeader));
  EXPECT_TRUE(TableSectionsIntact(image));
  // A PAT whose PID the line changed reads as no PAT at all.
  std::vector<uint8_t> lostPat = ImageOf(*VariedConfig(2));
  // Flipping a bit of the PAT packet's PID makes the packet no longer read as the PAT.
  lostPat[PacketOffset(kPatIndex) + kTsPidAt + 1] ^= 0x01;
  EXPECT_FALSE(TableSectionsIntact(lostPat));
}

}  // namespace
