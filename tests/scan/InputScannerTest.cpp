// The scan of one capture built packet by packet: services from a PAT and an SDT in several sections,
// their PMTs' streams with languages, subtitling and CA, scrambling from either table, the PIDs no
// table announces, rates exact on the capture's constant-rate clock, and captures that are damaged,
// have no PAT, other packet sizes or no transport stream at all.

#include "scan/InputScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CaptureBuilders.h"
#include "SectionBytes.h"
#include "FileTestSupport.h"
#include "image/PsiSection.h"
#include "ts/TsFields.h"

namespace {

constexpr uint16_t kTsId = 0x0456;
constexpr int kPmt1 = 0x100, kVideo1 = 0x101, kAudio1 = 0x102;
constexpr int kPmt2 = 0x200, kPcr2 = 0x201, kSubtitles2 = 0x202, kEcm2 = 0x250;
constexpr int kEit = 0x12, kStray = 0x777;
// 2 256 000 bit/s: 1500 packets a second, 18 000 ticks each; a 30-packet cycle is 20 ms.
constexpr int64_t kPacketTicks = 18'000;
constexpr int64_t kPacketsPerSecond = 1500;
constexpr int64_t kBitsPerCycleSlotPerSecond = kPacketsPerSecond / 30 * kBitsPerPacket;  // one slot a cycle: 75200

// An SDT service entry: its ID, free_CA_mode, and a service descriptor with provider and name.
Bytes SdtService(int serviceId, bool freeCa, std::string_view provider, std::string_view name) {
  const Bytes descriptor = DescriptorBytes(kServiceDescriptorTag, Concat({{0x01, static_cast<uint8_t>(provider.size())},
                                                                     Text(provider),
                                                                     {static_cast<uint8_t>(name.size())}, Text(name)}));
  return Concat({Word(serviceId), {0xFC},
                 {static_cast<uint8_t>(0x80 | (freeCa ? 0x10 : 0) | descriptor.size() >> 8),
                  static_cast<uint8_t>(descriptor.size())},
                 descriptor});
}
Bytes SdtBody(const Bytes& services) { return Concat({Word(1), {0xFF}, services}); }

// The tables of a capture: a PAT in two sections (the NIT and program 1, then program 2), a PMT per
// program, an SDT actual in two sections (a service each), and an SDT other naming service 1 otherwise.
std::vector<Bytes> Tables() {
  const Bytes pmt1 = Concat({Pid(kVideo1), Loop({}), {0x02}, Pid(kVideo1), Loop({}), {0x03}, Pid(kAudio1),
                             Loop(DescriptorBytes(kLanguageDescriptorTag, Concat({Text("fra"), {0x00}})))});
  const Bytes subtitling = DescriptorBytes(kSubtitlingDescriptorTag, Concat({Text("deu"), {0x20, 0x00, 0x01, 0x00, 0x02}}));
  const Bytes ca = DescriptorBytes(kCaDescriptorTag, Concat({Word(0x0B00), Pid(kEcm2)}));
  const Bytes pmt2 = Concat({Pid(kPcr2), Loop({}), {0x06}, Pid(kSubtitles2), Loop(Concat({subtitling, ca}))});
  return {
      LongSection(kPatTableId, kTsId, Concat({Word(0), Pid(kNitPid), Word(1), Pid(kPmt1)}), 0, 0, 1),
      LongSection(kPatTableId, kTsId, Concat({Word(2), Pid(kPmt2)}), 0, 1, 1),
      LongSection(kPmtTableId, 1, pmt1),
      LongSection(kPmtTableId, 2, pmt2),
      LongSection(kSdtActualTableId, kTsId, SdtBody(SdtService(1, true, "Prov", "One")), 0, 0, 1),
      LongSection(kSdtActualTableId, kTsId, SdtBody(SdtService(2, false, "Prov", "Two")), 0, 1, 1),
      LongSection(kSdtOtherTableId, 0x0999, SdtBody(SdtService(1, false, "Else", "Elsewhere"))),
  };
}
constexpr int kTablePids[] = {kPatPid, kPatPid, kPmt1, kPmt2, kSdtPid, kSdtPid, kSdtPid};

// One packet of the table, which fits one.
DevicePacket TablePacket(int pid, const Bytes& section) {
  const Bytes payload = Concat({{0x00}, section});
  return PsiPackets(pid, payload).front();
}

struct CaptureShape {
  int64_t packets = 3 * kPacketsPerSecond;
  bool withPat = true;
  int64_t damagedPmtAt = -1;  // the packet index of a PMT 2 packet with a byte changed
  bool tablesReversed = false;  // each table cycle sends the PMTs and SDT before the PAT
  bool patDropsProgram2 = false;  // from 0.5 s to 1 s, a PAT of a new version names program 1 only
  bool videoBurst = false;        // in second 1, three more video packets a cycle
};

// The PAT of version 1 that names program 1 only; the next version names both again.
std::vector<Bytes> PatWithoutProgram2() {
  const Bytes section = LongSection(kPatTableId, kTsId, Concat({Word(0), Pid(kNitPid), Word(1), Pid(kPmt1)}), 1);
  return {section, section};
}
std::vector<Bytes> PatOfVersion2() {
  return {LongSection(kPatTableId, kTsId, Concat({Word(0), Pid(kNitPid), Word(1), Pid(kPmt1)}), 2, 0, 1),
          LongSection(kPatTableId, kTsId, Concat({Word(2), Pid(kPmt2)}), 2, 1, 1)};
}

// A constant-rate capture: per 20 ms cycle, the video's PCR and 9 more video packets, an audio packet,
// program 2's PCR, 2 subtitle packets, an ECM, an EIT and a stray packet; every 100 ms the tables.
std::vector<DevicePacket> Capture(const CaptureShape& shape) {
  std::vector<Bytes> tables = Tables();
  std::vector<DevicePacket> packets;
  for (int64_t i = 0; i < shape.packets; ++i) {
    const int64_t slot = i % 30, cycle = i / 30;
    const int64_t pcr = i * kPacketTicks;
    if (slot == 0) {
      packets.push_back(PcrPacket(kVideo1, 0, pcr));
    } else if (slot < 10 || (shape.videoBurst && slot >= 17 && slot < 20 && i / kPacketsPerSecond == 1)) {
      packets.push_back(TsPacket(kVideo1, 0));
    } else if (slot == 10) {
      packets.push_back(TsPacket(kAudio1, 0));
    } else if (slot == 11) {
      packets.push_back(PcrPacket(kPcr2, 0, pcr));
    } else if (slot == 12 || slot == 13) {
      packets.push_back(TsPacket(kSubtitles2, 0));
    } else if (slot == 14 || slot == 15 || slot == 16) {
      packets.push_back(TsPacket(slot == 14 ? kEcm2 : slot == 15 ? kEit : kStray, 0));
    } else if (const int64_t table = shape.tablesReversed ? 26 - slot : slot - 20;
               table >= 0 && table < 7 && cycle % 5 == 0 && (shape.withPat || kTablePids[table] != kPatPid)) {
      if (shape.patDropsProgram2 && table < 2 && cycle >= 25) {
        const std::vector<Bytes> pat = cycle < 50 ? PatWithoutProgram2() : PatOfVersion2();
        tables[0] = pat[0];
        tables[1] = pat[1];
      }
      packets.push_back(TablePacket(kTablePids[table], tables[static_cast<std::size_t>(table)]));
      if (i == shape.damagedPmtAt) packets.back()[20] ^= 0x01;
    } else {
      packets.push_back(TsPacket(kNullPid, 0));
    }
  }
  // Continuity counters count per PID, as a multiplexer's do.
  std::vector<int> counters(kPidCount, 0);
  for (DevicePacket& p : packets) SetContinuity(p, counters[static_cast<std::size_t>(TsPid(p))]++);
  return packets;
}

InputScan Scan(const std::vector<DevicePacket>& packets, ScanSettings settings = {}) {
  InputScanner scanner(settings);
  for (const DevicePacket& p : packets)
    if (!scanner.Take(p)) break;
  return scanner.Finish(0, kPacketSize);
}

const ScannedPid* PidEntry(const InputScan& scan, int pid) {
  const auto found = std::ranges::find(scan.pids, pid, &ScannedPid::pid);
  return found != scan.pids.end() ? &*found : nullptr;
}

TEST(InputScanner, ServicesAreReadFromEverySectionOfThePatAndTheSdtActual) {
  const InputScan scan = Scan(Capture({}));
  EXPECT_EQ(scan.transportStreamId, kTsId);
  ASSERT_EQ(scan.services.size(), 2u);
  const ScannedService& one = scan.services[0];
  EXPECT_EQ(one.serviceId, 1);
  EXPECT_EQ(one.name, "One");  // not the SDT other's "Elsewhere"
  EXPECT_EQ(one.provider, "Prov");
  EXPECT_EQ(one.pmtPid, kPmt1);
  EXPECT_EQ(one.pcrPid, kVideo1);
  EXPECT_TRUE(one.scrambled) << "free_CA_mode in the SDT";
  ASSERT_EQ(one.streams.size(), 2u);
  EXPECT_EQ(one.streams[0].kind, ComponentKind::Video);
  EXPECT_EQ(one.streams[1].streamType, 0x03);
  EXPECT_EQ(one.streams[1].language, "fra");
  EXPECT_FALSE(one.streams[1].subtitlingType);

  const ScannedService& two = scan.services[1];
  EXPECT_EQ(two.serviceId, 2);
  EXPECT_EQ(two.name, "Two");
  EXPECT_EQ(two.pmtPid, kPmt2);
  EXPECT_EQ(two.pcrPid, kPcr2);
  EXPECT_TRUE(two.scrambled) << "a CA descriptor in the PMT";
  ASSERT_EQ(two.streams.size(), 1u);
  EXPECT_EQ(two.streams[0].kind, ComponentKind::Subtitle);
  EXPECT_EQ(two.streams[0].language, "deu");
  EXPECT_EQ(two.streams[0].subtitlingType, 0x20);
  EXPECT_TRUE(two.streams[0].scrambled);

  // The ECM's PID is announced by the CA descriptor; the NIT's by the PAT, though it carries nothing.
  EXPECT_EQ(scan.unannounced, (std::vector<int>{kSdtPid, kEit, kStray}));
  EXPECT_EQ(scan.damagedSections, 0);
}

TEST(InputScanner, PmtsThatComeBeforeThePatAreReadOnceItNamesThem) {
  const InputScan scan = Scan(Capture({.tablesReversed = true}));
  ASSERT_EQ(scan.services.size(), 2u);
  EXPECT_TRUE(scan.services[0].pmtFound);
  EXPECT_TRUE(scan.services[1].pmtFound);
  EXPECT_EQ(scan.services[1].name, "Two");
}

TEST(InputScanner, AProgramThePatNamesAgainHasItsPmtReadAgain) {
  const InputScan scan = Scan(Capture({.patDropsProgram2 = true}));
  ASSERT_EQ(scan.services.size(), 2u);
  EXPECT_TRUE(scan.services[1].pmtFound);
  EXPECT_EQ(scan.services[1].pcrPid, kPcr2);
}

TEST(InputScanner, RatesAreExactOnTheCapturesConstantRateClock) {
  const InputScan scan = Scan(Capture({}));
  EXPECT_TRUE(scan.timed);
  EXPECT_EQ(scan.clockPid, kVideo1);
  EXPECT_EQ(scan.seconds27MHz, 3 * kPcrClockHz);
  EXPECT_EQ(scan.packets, 3 * kPacketsPerSecond);
  const ScannedService& one = scan.services[0];
  EXPECT_EQ(one.streams[0].rate.mean, 10 * kBitsPerCycleSlotPerSecond);
  EXPECT_EQ(one.streams[0].rate.peak, 10 * kBitsPerCycleSlotPerSecond);
  EXPECT_EQ(one.streams[1].rate.mean, kBitsPerCycleSlotPerSecond);
  // Its PMT (a packet every 100 ms), the video that carries its PCR once, and its audio.
  const int64_t pmtRate = 10 * kBitsPerPacket;
  EXPECT_EQ(one.rate.mean, pmtRate + 11 * kBitsPerCycleSlotPerSecond);
  EXPECT_EQ(one.rate.peak, one.rate.mean);
  // PMT, PCR, subtitles and ECM.
  EXPECT_EQ(scan.services[1].rate.mean, pmtRate + 4 * kBitsPerCycleSlotPerSecond);
  EXPECT_EQ(PidEntry(scan, kPatPid)->rate.mean, 2 * pmtRate);
}

TEST(InputScanner, AServicesPeakIsItsBusiestSecond) {
  const ScannedService one = Scan(Capture({.videoBurst = true})).services[0];
  const int64_t pmtRate = 10 * kBitsPerPacket;
  EXPECT_EQ(one.rate.mean, pmtRate + 12 * kBitsPerCycleSlotPerSecond);
  EXPECT_EQ(one.rate.peak, pmtRate + 14 * kBitsPerCycleSlotPerSecond);
  EXPECT_EQ(one.streams[0].rate.peak, 13 * kBitsPerCycleSlotPerSecond);
}

TEST(InputScanner, TheFirstTenSecondsAreReadUnlessAskedOtherwise) {
  const std::vector<DevicePacket> capture = Capture({.packets = 12 * kPacketsPerSecond});
  EXPECT_EQ(Scan(capture).seconds27MHz, 10 * kPcrClockHz);
  ScanSettings settings;
  settings.untilTicks = 0;
  EXPECT_EQ(Scan(capture, settings).seconds27MHz, 12 * kPcrClockHz);
  settings.untilTicks = 2 * kPcrClockHz;
  EXPECT_EQ(Scan(capture, settings).packets, 2 * kPacketsPerSecond);
}

TEST(InputScanner, WithoutAClockThePartReadIsWhatTheHighestInputRateWouldTake) {
  std::vector<DevicePacket> unclocked(3000, TsPacket(kStray, 0));
  ScanSettings settings;
  settings.untilTicks = kPcrClockHz / 100;  // 10 ms: 1436 packets at 216 Mbit/s
  const InputScan scan = Scan(unclocked, settings);
  EXPECT_FALSE(scan.timed);
  EXPECT_EQ(scan.packets, 1436);
  settings.untilTicks = 0;
  EXPECT_EQ(Scan(unclocked, settings).packets, 3000);
}

// A packet with a transport error keeps its slot of time and is counted, but nothing of it is
// taken: not its PCR (here 5 s off) to time the capture, nor its PID (here one no other packet is
// on) for the rates.
TEST(InputScanner, PacketsWithATransportErrorKeepOnlyTheirSlot) {
  constexpr int kCorrupted = 0x555;
  std::vector<DevicePacket> capture = Capture({});
  int64_t videoFlagged = 0, nullFlagged = 0;
  for (std::size_t i = 0; i < capture.size(); ++i) {
    DevicePacket& p = capture[i];
    if (i % 150 == 30) {  // a PCR packet of the clock PID every 100 ms, the first kept
      WritePcr(p, *ReadPcr(p) + 5 * kPcrClockHz);
      ++videoFlagged;
    } else if (i % 30 == 29) {  // a null packet each cycle, its PID bits hit
      SetTsPid(p, kCorrupted);
      ++nullFlagged;
    } else {
      continue;
    }
    p[1] |= 0x80;
  }
  const InputScan clean = Scan(Capture({}));
  const InputScan damaged = Scan(capture);
  EXPECT_EQ(damaged.transportErrors, videoFlagged + nullFlagged);
  EXPECT_EQ(damaged.packets, clean.packets);
  EXPECT_TRUE(damaged.timed);
  // The flagged PCR at packet 30 is not read, so PID kVideo1 has no readable pair until packet 60:
  // the second program's PCR PID, whose pair comes first, times the capture, at the same rate.
  EXPECT_EQ(damaged.clockPid, kPcr2);
  EXPECT_EQ(damaged.seconds27MHz, clean.seconds27MHz);
  EXPECT_EQ(PidEntry(damaged, kCorrupted), nullptr);
  EXPECT_EQ(PidEntry(damaged, kVideo1)->packets, PidEntry(clean, kVideo1)->packets - videoFlagged);
  EXPECT_EQ(PidEntry(damaged, kNullPid)->packets, PidEntry(clean, kNullPid)->packets - nullFlagged);
  EXPECT_EQ(PidEntry(damaged, kAudio1)->rate.mean, PidEntry(clean, kAudio1)->rate.mean);

  // Every packet hit: nothing is timed, and no PID carried a packet that could be read.
  for (DevicePacket& p : capture) p[1] |= 0x80;
  const InputScan hopeless = Scan(capture);
  EXPECT_EQ(hopeless.transportErrors, hopeless.packets);
  EXPECT_FALSE(hopeless.timed);
  EXPECT_TRUE(hopeless.pids.empty());
  EXPECT_FALSE(hopeless.transportStreamId);
}

TEST(InputScanner, ACaptureWithoutPatListsEveryPidAsUnannounced) {
  const InputScan scan = Scan(Capture({.withPat = false}));
  EXPECT_FALSE(scan.transportStreamId);
  EXPECT_TRUE(scan.services.empty());
  EXPECT_EQ(scan.unannounced, (std::vector<int>{kSdtPid, kEit, kPmt1, kVideo1, kAudio1, kPmt2, kPcr2, kSubtitles2,
                                                kEcm2, kStray}));
  EXPECT_TRUE(scan.timed);
}

TEST(InputScanner, ADamagedSectionIsCountedAndTheNextCopyRead) {
  const InputScan scan = Scan(Capture({.damagedPmtAt = 150 + 23}));  // PMT 2 in the second table cycle
  EXPECT_EQ(scan.damagedSections, 1);
  ASSERT_EQ(scan.services.size(), 2u);
  EXPECT_TRUE(scan.services[1].pmtFound);
}

// Each section on its PID, sent `cycles` times over with the counters of each PID running on; a
// capture of nothing but tables.
std::vector<DevicePacket> SectionCycles(const std::vector<std::pair<int, Bytes>>& sections, int cycles = 3) {
  std::vector<DevicePacket> packets;
  for (int cycle = 0; cycle < cycles; ++cycle)
    for (const auto& [pid, section] : sections)
      for (const DevicePacket& p : PsiPackets(pid, Concat({{0x00}, section}))) packets.push_back(p);
  std::vector<int> counters(kPidCount, 0);
  for (DevicePacket& p : packets) SetContinuity(p, counters[static_cast<std::size_t>(TsPid(p))]++);
  return packets;
}

Bytes OneStreamPmt(uint16_t program, uint8_t streamType, const Bytes& descriptors) {
  return LongSection(kPmtTableId, program,
                     Concat({Pid(kNullPid), Loop({}), {streamType}, Pid(kPmt1 + 1), Loop(descriptors)}));
}

TEST(InputScanner, TeletextKeepsItsLanguage) {
  const Bytes teletext =
      DescriptorBytes(kTeletextDescriptorTag, Concat({Text("swe"), {0x11, 0x00}, Text("nor"), {0x29, 0x88}}));
  const InputScan scan = Scan(SectionCycles({{kPatPid, LongSection(kPatTableId, kTsId, Concat({Word(1), Pid(kPmt1)}))},
                                             {kPmt1, OneStreamPmt(1, 0x06, teletext)}}));
  ASSERT_EQ(scan.services.size(), 1u);
  ASSERT_EQ(scan.services[0].streams.size(), 1u);
  EXPECT_EQ(scan.services[0].streams[0].kind, ComponentKind::Teletext);
  EXPECT_EQ(scan.services[0].streams[0].language, "swe");
}

TEST(InputScanner, AProgramThePatNamesTwiceIsOneService) {
  const Bytes pat = LongSection(
      kPatTableId, kTsId, Concat({Word(1), Pid(kPmt1), Word(2), Pid(kPmt2), Word(1), Pid(kPmt1), Word(1), Pid(kPmt2)}));
  const Bytes audio = DescriptorBytes(kLanguageDescriptorTag, Concat({Text("eng"), {0x00}}));
  const InputScan scan = Scan(SectionCycles({{kPatPid, pat}, {kPmt1, OneStreamPmt(1, 0x03, audio)},
                                             {kPmt2, OneStreamPmt(2, 0x03, audio)}}));
  ASSERT_EQ(scan.services.size(), 2u);
  EXPECT_EQ(scan.services[0].serviceId, 1);
  EXPECT_EQ(scan.services[0].pmtPid, kPmt1) << "the first entry of a program counts";
  EXPECT_TRUE(scan.services[0].pmtFound);
  EXPECT_EQ(scan.services[1].serviceId, 2);
}

TEST(InputScanner, APatWhoseSectionsDidNotAllComeSaysWhichAreMissing) {
  const auto section = [](uint8_t number) {
    return LongSection(kPatTableId, kTsId, Concat({Word(number + 1), Pid(kPmt1 + number)}), 0, number, 5);
  };
  const InputScan scan = Scan(SectionCycles({{kPatPid, section(0)}, {kPatPid, section(2)}, {kPatPid, section(3)}}));
  EXPECT_FALSE(scan.transportStreamId);
  EXPECT_EQ(scan.patSectionsMissing, (std::vector<int>{1, 4, 5}));
  EXPECT_TRUE(Scan(Capture({})).patSectionsMissing.empty());
}

TEST(InputScanner, APatThatGoesBackToItsEarlierVersionIsWholeAgain) {
  const auto section = [](int version, uint8_t number) {
    return LongSection(kPatTableId, kTsId, Concat({Word(number + 1), Pid(kPmt1 + number)}), version, number, 1);
  };
  // Section 1 of version 0, one of version 1, then version 0 again: its section 1 was seen before.
  const InputScan scan = Scan(SectionCycles(
      {{kPatPid, section(0, 1)}, {kPatPid, section(1, 0)}, {kPatPid, section(0, 0)}, {kPatPid, section(0, 1)}}, 1));
  EXPECT_EQ(scan.transportStreamId, kTsId);
  EXPECT_EQ(scan.services.size(), 2u);
}

// Packets as a live source hands them on, one at a time.
class ListedSource : public PacketSource {
 public:
  explicit ListedSource(std::vector<DevicePacket> packets) : packets_(std::move(packets)) {}
  std::span<const uint8_t> Next() override {
    return at_ < packets_.size() ? std::span<const uint8_t>(packets_[at_++]) : std::span<const uint8_t>();
  }
  std::string error() const override { return {}; }
  std::optional<int64_t> arrival() const override { return std::nullopt; }
  int64_t skippedBytes() const override { return 0; }

 private:
  std::vector<DevicePacket> packets_;
  std::size_t at_ = 0;
};

TEST(InputScanner, ALiveSourceIsScannedAsACaptureIs) {
  ListedSource source(Capture({}));
  const CaptureScan scanned = ScanSource(source, {.input = 2, .capture = "live"});
  ASSERT_EQ(scanned.error, "");
  EXPECT_EQ(scanned.scan.input, 2);
  ASSERT_EQ(scanned.scan.services.size(), 2u);
  EXPECT_EQ(scanned.scan.services[1].rate.mean, Scan(Capture({})).services[1].rate.mean);
  ListedSource silent({});
  EXPECT_EQ(ScanSource(silent, {.input = 1, .capture = "live"}).error, "live carried no transport-stream packets");
}

// The capture's bytes after `lead` zero bytes, with a 4-byte timestamp before each packet when
// `timestamps` and `after` bytes after each. A timestamp is 0x2A bytes, or when `syncTimestamps` a
// clock of 0x07xxxxxx behind copy-permission bits 01, which begins with 0x47 as a sync byte does.
Bytes Strided(const std::vector<DevicePacket>& packets, bool timestamps, std::size_t after, std::size_t lead = 0,
              bool syncTimestamps = false) {
  Bytes bytes(lead, 0x00);
  uint32_t clock = 0x4700'0035;
  for (const DevicePacket& p : packets) {
    if (timestamps && syncTimestamps)
      bytes.insert(bytes.end(), {static_cast<uint8_t>(clock >> 24), static_cast<uint8_t>(clock >> 16),
                                 static_cast<uint8_t>(clock >> 8), static_cast<uint8_t>(clock)});
    else if (timestamps)
      bytes.insert(bytes.end(), 4, 0x2A);
    clock += 0x100;
    bytes.insert(bytes.end(), p.begin(), p.end());
    bytes.insert(bytes.end(), after, 0x00);
  }
  return bytes;
}

// Wherever the packets start (after more zeros than the reader reads at once) and whatever the
// timestamps hold, the same packets are scanned.
TEST(InputScanner, CapturesOf188192And204BytePacketsScanAlike) {
  const TempDir dir;
  const std::vector<DevicePacket> packets = Capture({});
  const InputScan expected = Scan(packets);
  const struct {
    std::string name;
    bool timestamps;
    std::size_t after, stride, lead;
    bool syncTimestamps;
  } cases[] = {
      {"188", false, 0, 188, 0, false},
      {"192", true, 0, 192, 0, false},
      {"204", false, 16, 204, 0, false},
      {"192, timestamps that begin with 0x47", true, 0, 192, 0, true},
      {"192 after zeros", true, 0, 192, 250'000, true},
      {"204 after zeros", false, 16, 204, 250'000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / "capture.ts";
    WriteBytes(path, Strided(packets, c.timestamps, c.after, c.lead, c.syncTimestamps));
    const CaptureScan scanned = ScanCapture(path, {.input = 1, .capture = "capture.ts"});
    ASSERT_EQ(scanned.error, "");
    EXPECT_EQ(scanned.scan.packetStride, c.stride);
    EXPECT_EQ(scanned.scan.packets, expected.packets);
    EXPECT_EQ(scanned.scan.skippedBytes, static_cast<int64_t>(c.lead));
    EXPECT_EQ(scanned.scan.unannounced, expected.unannounced);
    ASSERT_EQ(scanned.scan.services.size(), 2u);
    EXPECT_EQ(scanned.scan.services[1].rate.mean, expected.services[1].rate.mean);
  }
}

TEST(InputScanner, AFileWithNothingOfATransportStreamIsRefusedByName) {
  const TempDir dir;
  Bytes noise(100'000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  const struct {
    const char* name;
    Bytes bytes;
    std::string error;
  } cases[] = {
      {"empty.ts", {}, "empty.ts is empty"},
      {"noise.ts", noise, "noise.ts is no transport stream"},
      // Read as packets, every one would be reserved (adaptation_field_control 00) on PID 0x747.
      {"syncs.ts", Bytes(100'000, 0x47), "syncs.ts is no transport stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.path() / c.name, c.bytes);
    const CaptureScan scanned = ScanCapture(dir.path() / c.name, {.input = 1, .capture = c.name});
    EXPECT_EQ(scanned.error.substr(0, c.error.size()), c.error);
  }
  const CaptureScan absent = ScanCapture(dir.path() / "absent.ts", {.input = 1, .capture = "absent.ts"});
  EXPECT_EQ(absent.error, "absent.ts: No such file or directory");
}

}  // namespace
