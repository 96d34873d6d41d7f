/*
 * Checks the PSI and SI tables byte for byte: the PAT, NIT, SDT and PMT built from a
 * configuration, and the readers that take them back. Worked examples compare exact packet bytes,
 * CRCs included. Parameterized cases cover PAT sections splitting past 41 programs, SDT sections
 * running on into continuation packets, and every PMT stream kind. Hand-made packets, completed
 * with length and CRC by HandMadeTablePacket, give the readers tables built outside the builders.
 * The last test shows that every reader rejects a table with a damaged section or a wrong
 * table_id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "image/Crc32.h"
#include "image/ImageLayout.h"
#include "image/Nit.h"
#include "image/Pat.h"
#include "image/Pmt.h"
#include "image/PsiSection.h"
#include "image/Sdt.h"

namespace {

// Bytes from..to, both inclusive, so Bytes(p, 0, 24) gives 25 bytes.
std::vector<uint8_t> Bytes(const DevicePacket& p, std::size_t from, std::size_t to) {
  return {p.begin() + static_cast<std::ptrdiff_t>(from), p.begin() + static_cast<std::ptrdiff_t>(to) + 1};
}

// True for an empty span too.
bool AllStuffing(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

// The CRC of a section taken with its stored CRC is zero.
bool SectionChecks(std::span<const uint8_t> buffer) {
  // Starts at byte 5, the table_id after the 4-byte packet header and the pointer field. It covers
  // the 3 header bytes plus section_length, which ends with the stored CRC.
  return Crc32Mpeg2(buffer.subspan(5, 3 + static_cast<std::size_t>(SectionLength(buffer)))) == 0;
}

// A table packet made by hand from its bytes up to the CRC (section_length left 0): the length is
// set from the bytes given, then the CRC, then stuffing.
DevicePacket HandMadeTablePacket(const std::vector<uint8_t>& bytes) {
  // Filled with 0xFF first, so everything past the given bytes and the CRC is stuffing.
  DevicePacket packet;
  packet.fill(0xFF);
  std::copy(bytes.begin(), bytes.end(), packet.begin());
  // Counts the bytes after the length field, plus the CRC. The 21 bytes of the hand-made NIT below
  // give 17, matching the 0x11 of the built NIT.
  const std::size_t length = bytes.size() - (kSectionOffset + kSectionHeaderSize) + kCrcSize;
  // ORed in so that the flag bits already in this byte, such as 0xF0 or 0xB0, stay.
  packet[kSectionOffset + 1] = static_cast<uint8_t>(packet[kSectionOffset + 1] | length >> 8);
  packet[kSectionOffset + 2] = static_cast<uint8_t>(length & 0xFF);
  SetSectionCrc(packet);
  return packet;
}

// ---- PAT

TEST(Pat, OneProgramIsTheWorkedExample) {
  auto cfg = NewConfig();
  cfg->A.TransportStreamId = 1;
  AddProgram(*cfg, 1, 0x100, 1, "One");
  const std::vector<DevicePacket> pat = BuildPat(*cfg, 1);
  ASSERT_EQ(pat.size(), 1u);
  // section_length 0x11 = 17 covers 5 header bytes, program 0 to the NIT PID 0x10, program 1 to
  // PMT PID 0x100 (0xE1, 0x00) and the 4-byte CRC, which ends at byte 24.
  EXPECT_TRUE(SameBytes(Bytes(pat[0], 0, 24), std::vector<uint8_t>{0x47, 0x40, 0x00, 0x10, 0x00, 0x00, 0xB0, 0x11,
                                                                     0x00, 0x01, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xE0,
                                                                     0x10, 0x00, 0x01, 0xE1, 0x00, 0x69, 0x3E, 0x76,
                                                                     0xFD}));
  EXPECT_TRUE(AllStuffing(std::span(pat[0]).subspan(25)));
}

TEST(Pat, VersionTakesFiveBits) {
  auto cfg = NewConfig();
  AddProgram(*cfg, 1, 0x100, 1, "One");
  // Byte 10 is 0xC1 with the version in bits 1–5, so 31 gives 0xFF and 0 leaves 0xC1.
  EXPECT_EQ(BuildPat(*cfg, 31)[0][10], 0xC1 | (31 << 1));
  EXPECT_EQ(BuildPat(*cfg, 0)[0][10], 0xC1);
}

TEST(Pat, FortyOneProgramsStillFitOneSection) {
  auto cfg = VariedConfig(41);
  const std::vector<DevicePacket> pat = BuildPat(*cfg, 3);
  ASSERT_EQ(pat.size(), 1u);
  // 13 + 4·41 = 177 bytes, so the section ends at byte 8 + 177 = 185. A 42nd program would need
  // 189 bytes and a second section.
  EXPECT_EQ(SectionLength(pat[0]), 13 + 4 * 41);
  EXPECT_EQ(pat[0][11], 0);
  EXPECT_EQ(pat[0][12], 0);
  EXPECT_TRUE(SectionChecks(pat[0]));
}

// programsPerSection gives how many programs each section carries, from first to last.
struct PatSplitCase {
  int programs;
  std::vector<int> programsPerSection;
};

class PatSplit : public ::testing::TestWithParam<PatSplitCase> {};

TEST_P(PatSplit, LaterSectionsCarryTheRestOfTheProgramsInOrder) {
  const PatSplitCase& c = GetParam();
  auto cfg = VariedConfig(c.programs);
  const std::vector<DevicePacket> pat = BuildPat(*cfg, 9);
  ASSERT_EQ(pat.size(), c.programsPerSection.size());
  int k = 0;
  for (std::size_t s = 0; s < pat.size(); ++s) {
    const DevicePacket& p = pat[s];
    SCOPED_TRACE("section " + std::to_string(s));
    // Every section starts its own packet with the payload start bit, PID 0, pointer 0 and
    // table_id 0.
    EXPECT_TRUE(SameBytes(Bytes(p, 0, 5), std::vector<uint8_t>{0x47, 0x40, 0x00, 0x10, 0x00, 0x00}));
    EXPECT_EQ(p[11], s);
    EXPECT_EQ(p[12], pat.size() - 1);
    EXPECT_EQ(p[10], 0xC1 | (9 << 1));
    EXPECT_TRUE(SectionChecks(p));
    std::size_t at = 13;
    // Only section 0 carries program 0. Later sections therefore fit 42 programs in the same 177
    // bytes that the first uses for 41 plus program 0.
    if (s == 0) {
      EXPECT_TRUE(SameBytes(Bytes(p, 13, 16), std::vector<uint8_t>{0x00, 0x00, 0xE0, 0x10}));
      at = 17;
    }
    // 9 bytes of header and CRC plus 4 per entry, so a full later section is 9 + 4·42 = 177.
    EXPECT_EQ(SectionLength(p), 9 + 4 * (c.programsPerSection[s] + (s == 0)));
    for (int j = 0; j < c.programsPerSection[s]; ++j, ++k, at += 4) {
      EXPECT_EQ(p[at] << 8 | p[at + 1], cfg->A.Programs[k].ServiceId);
      EXPECT_EQ((p[at + 2] & 0x1F) << 8 | p[at + 3], cfg->A.PmtPidOfProgram[k]);
    }
    // at is now the CRC's offset, and stuffing follows its four bytes.
    EXPECT_TRUE(AllStuffing(std::span(p).subspan(at + 4)));
  }
  EXPECT_EQ(k, c.programs);
}

INSTANTIATE_TEST_SUITE_P(MoreThan41Programs, PatSplit,
                         ::testing::Values(PatSplitCase{42, {41, 1}}, PatSplitCase{83, {41, 42}},
                                           PatSplitCase{84, {41, 42, 1}}, PatSplitCase{100, {41, 42, 17}}));

// ---- NIT

TEST(Nit, NetworkNameIsTheWorkedExample) {
  auto cfg = NewConfig();
  cfg->A.TransportStreamId = 5;
  // A name with surrounding spaces, a tab or a control byte must be sent as the bare "TV".
  for (const char* name : {"TV", "  TV \t", "\x01TV\x20"}) {
    SetNetworkName(*cfg, name);
    const DevicePacket nit = BuildNit(*cfg);
    // network_id takes the transport stream ID 5. The name goes in a 0x40 descriptor inside a
    // 4-byte descriptor loop, followed by an empty transport stream loop.
    EXPECT_TRUE(SameBytes(Bytes(nit, 0, 24),
                          std::vector<uint8_t>{0x47, 0x40, 0x10, 0x10, 0x00, 0x40, 0xF0, 0x11, 0x00, 0x05, 0xC1,
                                               0x00, 0x00, 0xF0, 0x04, 0x40, 0x02, 0x54, 0x56, 0xF0, 0x00, 0xE8,
                                               0xD1, 0x42, 0x17}))
        << "stored name \"" << name << "\"";
    EXPECT_TRUE(AllStuffing(std::span(nit).subspan(25)));
  }
}

TEST(Nit, EmptyNameGivesAnEmptyDescriptor) {
  auto cfg = NewConfig();
  const DevicePacket nit = BuildNit(*cfg);
  // 15 = 13 bytes of fixed fields and CRC, plus the 2-byte name descriptor with no name. "TV" adds
  // 2 more to make 17.
  EXPECT_EQ(SectionLength(nit), 15);
  EXPECT_TRUE(SameBytes(Bytes(nit, 13, 18), std::vector<uint8_t>{0xF0, 0x02, 0x40, 0x00, 0xF0, 0x00}));
  EXPECT_TRUE(SectionChecks(nit));
}

TEST(Nit, ANameFillingTheWholeFieldStopsAtTheField) {
  auto cfg = NewConfig();
  std::memset(cfg->A.NetworkName, 'N', sizeof cfg->A.NetworkName);  // no terminator
  cfg->A.NetworkParams.PacketGap[0] = 0x4141;
  const DevicePacket nit = BuildNit(*cfg);
  // Byte 16 is the name descriptor's length. It must equal the field size when no terminator ends
  // the name.
  EXPECT_EQ(nit[16], sizeof cfg->A.NetworkName);
  EXPECT_TRUE(SectionChecks(nit));
}

// A NIT from another device or another network (table_id 0x41) carries no name of ours.
TEST(Nit, OnlyANitActualGivesItsName) {
  // The worked example's bytes with only the table_id changed. Only 0x40 yields the name.
  for (auto [tableId, name] : {std::pair<uint8_t, std::optional<std::string>>{0x40, "TV"},
                               {0x41, std::nullopt},
                               {0x42, std::nullopt},
                               {0x00, std::nullopt}}) {
    const DevicePacket nit = HandMadeTablePacket(
        {0x47, 0x40, 0x10, 0x10, 0x00, tableId, 0xF0, 0x00, 0x00, 0x05, 0xC1, 0x00, 0x00, 0xF0, 0x04, 0x40, 0x02, 'T', 'V', 0xF0, 0x00});
    EXPECT_EQ(ReadNetworkName(nit), name) << "table_id " << int{tableId};
  }
}

// ---- SDT

struct SdtCase {
  // packets is how many packets the SDT buffer fills, and crcAt is 16 + 30 per service, so 1
  // service gives 46.
  int programs;
  std::size_t packets;
  std::size_t crcAt;  // buffer offset of the CRC
};

class SdtSize : public ::testing::TestWithParam<SdtCase> {};

TEST_P(SdtSize, SectionRunsOnIntoContinuationPackets) {
  const SdtCase& c = GetParam();
  auto cfg = VariedConfig(c.programs);
  const std::vector<uint8_t> buffer = BuildSdtBuffer(*cfg);
  ASSERT_EQ(buffer.size(), c.packets * kPacketSize);
  // 12 fixed bytes with the CRC, plus 30 per service: ID 2, flags 1, status and loop length 2, and
  // a 25-byte service descriptor.
  EXPECT_EQ(SectionLength(buffer), 12 + 30 * c.programs);
  EXPECT_EQ(SectionCrcOffset(buffer), c.crcAt);
  EXPECT_TRUE(SectionChecks(buffer));
  EXPECT_TRUE(AllStuffing(std::span(buffer).subspan(c.crcAt + 4)));

  const std::vector<DevicePacket> packets = SdtPackets(buffer);
  ASSERT_EQ(packets.size(), c.packets);
  EXPECT_TRUE(SameBytes(packets[0], std::span(buffer).first(kPacketSize)));
  // Continuation packets have no payload start bit, are on PID 17, and each carries the next 184
  // bytes of the buffer after its first 188.
  for (std::size_t p = 1; p < packets.size(); ++p) {
    EXPECT_TRUE(SameBytes(Bytes(packets[p], 0, 3), std::vector<uint8_t>{0x47, 0x00, 0x11, 0x10}));
    EXPECT_TRUE(SameBytes(std::span(packets[p]).subspan(4), std::span(buffer).subspan(188 + 184 * (p - 1), 184)));
  }
}

// 5 services end the section at byte 169; 12 need 380 bytes with the packet header and pointer field.
INSTANTIATE_TEST_SUITE_P(Programs, SdtSize,
                         ::testing::Values(SdtCase{1, 1, 46}, SdtCase{5, 1, 166}, SdtCase{6, 2, 196},
                                           SdtCase{11, 2, 346}, SdtCase{12, 3, 376}, SdtCase{100, 17, 3016}));

TEST(Sdt, ServiceCarriesItsFlagsAndBothTenByteNames) {
  auto cfg = NewConfig();
  cfg->A.TransportStreamId = 0x1234;
  SetNetworkName(*cfg, "Net");
  AddProgram(*cfg, 1, 0x100, 0xABCD, "News");
  cfg->A.Services[0].EitSchedule = 1;
  const std::vector<uint8_t> sdt = BuildSdtBuffer(*cfg);
  // Length 0x2A = 42 = 12 + 30. original_network_id repeats the transport stream ID 0x1234.
  EXPECT_TRUE(SameBytes(std::span(sdt).subspan(0, 16),
                        std::vector<uint8_t>{0x47, 0x40, 0x11, 0x10, 0x00, 0x42, 0xF0, 0x2A, 0x12, 0x34, 0xC1, 0x00,
                                             0x00, 0x12, 0x34, 0xFF}));
  // EitSchedule shows in the flags byte 0xF2. The descriptor holds type 1, the network name as the
  // provider name and the service name, each in a 10-byte field padded with zeros.
  EXPECT_TRUE(SameBytes(std::span(sdt).subspan(16, 30),
                        std::vector<uint8_t>{0xAB, 0xCD, 0xF2, 0x00, 0x19, 0x48, 0x17, 0x01, 0x0A, 'N',  'e',
                                             't',  0,    0,    0,    0,    0,    0,    0,    0x0A, 'N',  'e',
                                             'w',  's',  0,    0,    0,    0,    0,    0}));
}

// An SDT other (table_id 0x46) or any other table on PID 17 describes no service of ours.
TEST(Sdt, OnlyAnSdtActualGivesItsServices) {
  // Each run starts from a service named "Old". Only table_id 0x42 replaces it with "News".
  for (auto [tableId, name] : {std::pair<uint8_t, const char*>{0x42, "News"}, {0x46, "Old"}, {0x40, "Old"}}) {
    auto cfg = NewConfig();
    AddProgram(*cfg, 1, 0x100, 1, "Old");
    const DevicePacket sdt = HandMadeTablePacket(
        {0x47, 0x40, 0x11, 0x10, 0x00, tableId, 0xF0, 0x00, 0x12, 0x34, 0xC1, 0x00, 0x00, 0x12, 0x34, 0xFF,
         0xAB, 0xCD, 0xF2, 0x00, 0x19, 0x48, 0x17, 0x01, 0x0A, 'N',  'e',  't',  0,    0,    0,    0,
         0,    0,    0,    0x0A, 'N',  'e',  'w',  's',  0,    0,    0,    0,    0,    0});
    // ReadSdt gives nothing for the other table_ids, so the record keeps "Old".
    if (const auto services = ReadSdt(sdt, 1)) cfg->A.Services[0] = services->at(0);
    EXPECT_STREQ(cfg->A.Services[0].ServiceName, name) << "table_id " << int{tableId};
  }
}

// ---- PMT

// The program of the worked example: MPEG-2 video on 0x101 carrying the PCR, PMT on 0x100.
ProgramEntry& VideoOnlyProgram(MuxConfig& cfg) {
  // Service ID 0x0203 and PMT PID 0x100, with video and PCR both on 0x101.
  ProgramEntry& p = AddProgram(cfg, 1, 0x100, 0x0203, "Video");
  p.VideoPidIn = p.VideoPidOut = p.PcrPidIn = p.PcrPidOut = 0x101;
  return p;
}

TEST(Pmt, VideoOnlyProgramIsTheWorkedExample) {
  auto cfg = NewConfig();
  VideoOnlyProgram(*cfg);
  const DevicePacket pmt = BuildPmt(*cfg, 0);
  // section_length 30 covers 9 bytes of fixed fields, a 12-byte program descriptor loop (0xF0,
  // 0x0C), the 5-byte video entry and the CRC. Stuffing starts at 8 + 30 = 38.
  EXPECT_TRUE(SameBytes(Bytes(pmt, 0, 33),
                        std::vector<uint8_t>{0x47, 0x41, 0x00, 0x10, 0x00, 0x02, 0xB0, 0x1E, 0x02, 0x03, 0xC1, 0x00,
                                             0x00, 0xE1, 0x01, 0xF0, 0x0C, 0x0B, 0x02, 0x40, 0x1F, 0x10, 0x06, 0xC0,
                                             0x6B, 0x6C, 0xC0, 0x06, 0x00, 0x02, 0xE1, 0x01, 0xF0, 0x00}));
  EXPECT_EQ(SectionLength(pmt), 30);
  EXPECT_TRUE(SectionChecks(pmt));
  EXPECT_TRUE(AllStuffing(std::span(pmt).subspan(38)));
}

TEST(Pmt, WithoutGeneratePmtTheSameSectionGoesOnTheNullPid) {
  auto cfg = NewConfig();
  VideoOnlyProgram(*cfg);
  // Without GeneratePmt the packet goes on the null PID 0x1FFF with no payload start bit. The PID
  // bytes it would have had (0x41, 0x00) move to bytes 186–187, and restoring them gives exactly
  // the generated packet.
  const DevicePacket generated = BuildPmt(*cfg, 0);
  cfg->A.Programs[0].GeneratePmt = 0;
  DevicePacket onNull = BuildPmt(*cfg, 0);
  EXPECT_EQ(onNull[1], 0x1F);
  EXPECT_EQ(onNull[2], 0xFF);
  EXPECT_EQ(onNull[186], 0x41);
  EXPECT_EQ(onNull[187], 0x00);
  onNull[1] = generated[1];
  onNull[2] = generated[2];
  onNull[186] = onNull[187] = 0xFF;
  EXPECT_TRUE(SameBytes(onNull, generated));
}

TEST(Pmt, NoPcrIsWrittenAsTheNullPid) {
  auto cfg = NewConfig();
  VideoOnlyProgram(*cfg).PcrPidOut = kNoPid;
  const DevicePacket pmt = BuildPmt(*cfg, 0);
  // A missing PCR is written as 0x1FFF with the three reserved bits set.
  EXPECT_EQ(pmt[13], 0xFF);
  EXPECT_EQ(pmt[14], 0xFF);
}

// name labels the instantiated test, and set changes the video-only program.
struct StreamCase {
  const char* name;
  void (*set)(ProgramEntry&);
  std::vector<uint8_t> entry;  // the elementary stream loop after the video entry
};

void SetAudio(ProgramEntry& p, int j, int16_t type, int16_t pid) {
  p.Audio[j].Type = type;
  p.Audio[j].PidIn = p.Audio[j].PidOut = pid;
}

void SetSubtitles(DataStream& d, int16_t type, int16_t pid) {
  d.Type = type;
  d.PidIn = d.PidOut = pid;
  d.SubtitleEnabled = 1;
  // Copies the terminator too.
  std::memcpy(d.LanguageCode, "por", 4);
  d.SubtitlingType = 0x110;  // only the low byte is announced
}

class PmtStreams : public ::testing::TestWithParam<StreamCase> {};

// Audio codes map 0→0x03, 3→0x0F and 4→0x81 with a 0x6A descriptor, and unknown codes to 0x04.
// Data code 1 gives 0x82 and other codes 0x06. Subtitles add descriptors carrying the low byte
// 0x10 of SubtitlingType.
TEST_P(PmtStreams, EntryFollowsTheVideoEntry) {
  auto cfg = NewConfig();
  GetParam().set(VideoOnlyProgram(*cfg));
  const DevicePacket pmt = BuildPmt(*cfg, 0);
  const std::vector<uint8_t>& entry = GetParam().entry;
  // The section grows by exactly the entry's size over the video-only program's 30, and the entry
  // starts at byte 34, right after the video entry.
  EXPECT_EQ(SectionLength(pmt), 30 + static_cast<int>(entry.size()));
  EXPECT_TRUE(SameBytes(std::span(pmt).subspan(34, entry.size()), entry));
  EXPECT_TRUE(SectionChecks(pmt));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PmtStreams,
    ::testing::Values(
        StreamCase{"Mpeg1Audio", [](ProgramEntry& p) { SetAudio(p, 0, 0, 0x102); }, {0x03, 0xE1, 0x02, 0xF0, 0x00}},
        StreamCase{"UnknownAudioCode", [](ProgramEntry& p) { SetAudio(p, 0, 9, 0x102); }, {0x04, 0xE1, 0x02, 0xF0, 0x00}},
        // AC-3 adds 10: five for the entry, five for its descriptor.
        StreamCase{"Ac3Audio",
                   [](ProgramEntry& p) { SetAudio(p, 0, 4, 0x102); },
                   {0x81, 0xE1, 0x02, 0xF0, 0x05, 0x6A, 0x03, 0x80, 0x52, 0x00}},
        StreamCase{"SecondAudioSlotOnly", [](ProgramEntry& p) { SetAudio(p, 1, 3, 0x1FFE); }, {0x0F, 0xFF, 0xFE, 0xF0, 0x00}},
        StreamCase{"DataWithoutSubtitles",
                   [](ProgramEntry& p) {
                     // Data code 0 with subtitles switched off must give a plain 0x06 entry
                     // without descriptors.
                     SetSubtitles(p.Data[0], 0, 0x103);
                     p.Data[0].SubtitleEnabled = 0;
                   },
                   {0x06, 0xE1, 0x03, 0xF0, 0x00}},
        StreamCase{"PrivateSectionSubtitles",
                   [](ProgramEntry& p) { SetSubtitles(p.Data[1], 1, 0x104); },
                   {0x82, 0xE1, 0x04, 0xF0, 0x06, 0x0A, 0x04, 'p', 'o', 'r', 0x10}},
        StreamCase{"DvbSubtitles",
                   [](ProgramEntry& p) { SetSubtitles(p.Data[0], 0, 0x103); },
                   {0x06, 0xE1, 0x03, 0xF0, 0x13, 0x52, 0x01, 0x06, 0x0A, 0x04, 'p', 'o', 'r', 0x00, 0x59, 0x08,
                    'p', 'o', 'r', 0x10, 0x00, 0x04, 0x00, 0x05}},
        StreamCase{"DataCodeOtherThanOneIsPrivateData",
                   [](ProgramEntry& p) { SetSubtitles(p.Data[0], 7, 0x103); p.Data[0].SubtitleEnabled = 0; },
                   {0x06, 0xE1, 0x03, 0xF0, 0x00}}),
    [](const ::testing::TestParamInfo<StreamCase>& c) { return std::string(c.param.name); });

TEST(Pmt, VideoTypesAndTheLargestProgramStillFitOnePacket) {
  auto cfg = NewConfig();
  ProgramEntry& p = VideoOnlyProgram(*cfg);
  // VideoType codes 0 and 3, and unknown codes, give 0x02. Code 1 gives 0x1B and code 2 gives
  // 0x1A. Byte 29 is the video entry's stream_type.
  for (auto [code, type] : {std::pair{0, 0x02}, {1, 0x1B}, {2, 0x1A}, {3, 0x02}, {-1, 0x02}}) {
    p.VideoType = static_cast<int16_t>(code);
    EXPECT_EQ(BuildPmt(*cfg, 0)[29], type) << "VideoType " << code;
  }
  for (int j = 0; j < 4; ++j) SetAudio(p, j, 4, static_cast<int16_t>(0x110 + j));
  SetSubtitles(p.Data[0], 0, 0x120);
  SetSubtitles(p.Data[1], 0, 0x121);
  // Four AC-3 audio streams and two DVB subtitle streams give 30 + 4·10 + 2·24 = 118, ending at
  // byte 126 of 188.
  const DevicePacket largest = BuildPmt(*cfg, 0);
  EXPECT_EQ(SectionLength(largest), 118);
  EXPECT_TRUE(SectionChecks(largest));

  // With no descriptors the seven streams need 30 + 6·5 = 60.
  for (AudioStream& a : p.Audio) a.Type = 0;
  for (DataStream& d : p.Data) d.SubtitleEnabled = 0;
  EXPECT_EQ(SectionLength(BuildPmt(*cfg, 0)), 60) << "all seven streams without descriptors";
}

// A PMT made elsewhere may carry program descriptors of any length: the streams are read after
// program_info_length, and a length that runs past the section leaves the PMT unread.
struct ProgramInfoCase {
  const char* what;
  std::vector<uint8_t> programInfo;  // program_info_length (two bytes) and the descriptors
  // Whether ReadPmt must accept the packet.
  bool read;
};

std::ostream& operator<<(std::ostream& out, const ProgramInfoCase& c) { return out << c.what; }

class PmtProgramInfo : public ::testing::TestWithParam<ProgramInfoCase> {};

TEST_P(PmtProgramInfo, StreamsAreReadAfterTheProgramDescriptors) {
  // A PMT for program 0x0203 on PID 0x100 with PCR 0x101, its length left for HandMadeTablePacket.
  // Each case's program info goes after it.
  std::vector<uint8_t> bytes{0x47, 0x41, 0x00, 0x10, 0x00, 0x02, 0xB0, 0x00, 0x02, 0x03, 0xC1, 0x00, 0x00, 0xE1, 0x01};
  bytes.insert(bytes.end(), GetParam().programInfo.begin(), GetParam().programInfo.end());
  const std::vector<uint8_t> streams{0x02, 0xE1, 0x01, 0xF0, 0x00, 0x03, 0xE1, 0x02, 0xF0, 0x00};  // video, audio
  bytes.insert(bytes.end(), streams.begin(), streams.end());
  const DevicePacket pmt = HandMadeTablePacket(bytes);
  auto cfg = NewConfig();
  AddProgram(*cfg, 1, 0x100, 1, "P").PmtPid = kNoPid;  // as the parser leaves a slot before its PMT

  ProgramEntry& p = cfg->A.Programs[0];
  // When ReadPmt gives nothing, the slot keeps kNoPid everywhere. The program number is read
  // either way.
  if (const auto read = ReadPmt(pmt, 0x100, p)) p = *read;
  EXPECT_EQ(PmtProgramNumber(pmt), 0x0203);
  const int16_t expectPmt = GetParam().read ? 0x100 : kNoPid;
  const int16_t expectVideo = GetParam().read ? 0x101 : kNoPid;
  const int16_t expectAudio = GetParam().read ? 0x102 : kNoPid;
  EXPECT_EQ(p.PmtPid, expectPmt);
  EXPECT_EQ(p.PcrPidOut, expectVideo);
  EXPECT_EQ(p.VideoPidOut, expectVideo);
  EXPECT_EQ(p.Audio[0].PidOut, expectAudio);
  // Only two streams are given, so the second audio slot stays empty.
  EXPECT_EQ(p.Audio[1].PidOut, kNoPid);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, PmtProgramInfo,
    ::testing::Values(
        ProgramInfoCase{"NoDescriptors", {0xF0, 0x00}, true},
        ProgramInfoCase{"OneMaximumBitrateDescriptor", {0xF0, 0x05, 0x0E, 0x03, 0xC0, 0x10, 0x00}, true},
        ProgramInfoCase{"OursAndACaDescriptor",
                        {0xF0, 0x12, 0x0B, 0x02, 0x40, 0x1F, 0x10, 0x06, 0xC0, 0x6B, 0x6C, 0xC0, 0x06, 0x00, 0x09, 0x04,
                         0x01, 0x00, 0xE0, 0x20},
                        true},
        // The stream loop takes 10 bytes: 11 runs one byte into the CRC.
        ProgramInfoCase{"OneBytePastTheLoop", {0xF0, 0x0B}, false},
        ProgramInfoCase{"LongestLength", {0xFF, 0xFF}, false}),
    [](const ::testing::TestParamInfo<ProgramInfoCase>& c) { return std::string(c.param.what); });


// ---- what every table reader checks

std::vector<uint8_t> Joined(const std::vector<DevicePacket>& packets) {
  // The packets' bytes copied into one buffer, from first to last.
  const std::span<const uint8_t> bytes = PacketBytes(packets);
  return {bytes.begin(), bytes.end()};
}

// Whether each reader takes the table that starts at the first packet of `bytes`.
constexpr int kReaderPrograms = 45;  // two PAT sections, an SDT with continuation packets
// Each wrapper turns a reader's optional result into whether it read anything. PmtRead checks
// program 7's PMT against a fresh configuration of the same size.
bool PatRead(std::span<const uint8_t> bytes) { return ReadPat(bytes).has_value(); }
bool NitRead(std::span<const uint8_t> bytes) { return ReadNetworkName(bytes).has_value(); }
bool SdtRead(std::span<const uint8_t> bytes) { return ReadSdt(bytes, kReaderPrograms).has_value(); }
bool PmtRead(std::span<const uint8_t> bytes) {
  const auto cfg = VariedConfig(kReaderPrograms);
  return ReadPmt(bytes, cfg->A.PmtPidOfProgram[7], cfg->A.Programs[7]).has_value();
}

// A table is read only when every one of its sections is on the table's PID, carries the table's
// table_id and holds its CRC: a section damaged on the line, or another table in its place, leaves
// the table's fields as they were.
TEST(TableReaders, EverySectionMustCarryTheTablesIdAndHoldItsCrc) {
  // 45 programs: the PAT needs two sections (41 and 4), and the SDT needs 8 packets.
  const auto cfg = VariedConfig(kReaderPrograms);
  const std::vector<DevicePacket> pat = BuildPat(*cfg, 3);
  ASSERT_EQ(pat.size(), 2u);
  const std::vector<uint8_t> sdt = BuildSdtBuffer(*cfg);
  using Reader = bool (*)(std::span<const uint8_t>);
  // A byte of a section's body flipped: the CRC fails.
  const auto flipped = [](std::vector<uint8_t> bytes, std::size_t at) {
    // Toggles the low bit of one byte. With the stored CRC unchanged, the section no longer
    // checks.
    bytes[at] ^= 0x01;
    return bytes;
  };
  // The section at `packet` given another table_id, its CRC made anew to match.
  const auto retagged = [](std::vector<uint8_t> bytes, std::size_t packet, uint8_t tableId) {
    // Only the packet at `packet` changes, and its CRC is made anew, so the table_id alone is
    // wrong.
    const std::span<uint8_t> section = std::span(bytes).subspan(PacketOffset(static_cast<int>(packet)), kPacketSize);
    section[kSectionOffset] = tableId;
    SetSectionCrc(section);
    return bytes;
  };
  std::vector<uint8_t> sdtRetagged = sdt;
  // The SDT other table_id goes on the section's first packet, with its CRC made anew.
  sdtRetagged[kSectionOffset] = 0x46;  // SDT other
  SetSectionCrc(sdtRetagged);
  struct Case {
    const char* what;
    Reader reads;
    std::vector<uint8_t> bytes;
    bool read;
  };
  // kSectionBodyAt plus a small offset lands in a section's body. 2·kPacketSize + 40 lies in the
  // SDT's third packet, which is a continuation.
  const Case cases[] = {
      {"the PAT as built", PatRead, Joined(pat), true},
      {"the PAT's first section damaged", PatRead, flipped(Joined(pat), kSectionBodyAt + 6), false},
      {"the PAT's second section damaged", PatRead, flipped(Joined(pat), kPacketSize + kSectionBodyAt + 6), false},
      {"a PMT's table_id in the PAT's first section", PatRead, retagged(Joined(pat), 0, kPmtTableId), false},
      {"a PMT's table_id in the PAT's second section", PatRead, retagged(Joined(pat), 1, kPmtTableId), false},
      {"the NIT as built", NitRead, Joined({BuildNit(*cfg)}), true},
      {"the NIT damaged", NitRead, flipped(Joined({BuildNit(*cfg)}), kSectionBodyAt + 5), false},
      {"the SDT as built", SdtRead, Joined(SdtPackets(sdt)), true},
      {"the SDT's first packet damaged", SdtRead, flipped(Joined(SdtPackets(sdt)), kSectionBodyAt + 8), false},
      {"an SDT continuation damaged", SdtRead, flipped(Joined(SdtPackets(sdt)), 2 * kPacketSize + 40), false},
      {"an SDT other", SdtRead, Joined(SdtPackets(sdtRetagged)), false},
      {"the PMT as built", PmtRead, Joined({BuildPmt(*cfg, 7)}), true},
      {"the PMT damaged", PmtRead, flipped(Joined({BuildPmt(*cfg, 7)}), kSectionBodyAt + 3), false},
      {"a PAT's table_id in the PMT", PmtRead, retagged(Joined({BuildPmt(*cfg, 7)}), 0, kPatTableId), false},
  };
  for (const Case& c : cases) {
    // Names the failing case, since all cases share one loop.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.reads(c.bytes), c.read);
  }
}

}  // namespace
