// The preview made from small hand-made captures whose every packet is known, so that what goes
// out, when, and with which counters and PCRs can be checked packet by packet.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "CaptureBuilders.h"
#include "FileTestSupport.h"
#include "RecordBuilders.h"
#include "config/Pacing.h"
#include "image/Crc32.h"
#include "image/Pmt.h"
#include "image/PsiSection.h"
#include "ts/InputRate.h"
#include "preview/PassedPmt.h"
#include "preview/PreviewMux.h"
#include "ts/TsFields.h"
#include "ts/TsFileReader.h"

namespace {

constexpr int64_t kInputRate = kCaptureRate;
constexpr double kTicksPerInputPacket = 1504.0 * 27e6 / kInputRate;

std::vector<DevicePacket> PacketsOf(const std::vector<uint8_t>& bytes) {
  std::vector<DevicePacket> packets(bytes.size() / kPacketSize);
  for (std::size_t i = 0; i < packets.size(); ++i)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kPacketSize), kPacketSize, packets[i].begin());
  return packets;
}

struct Preview {
  PreviewReport report;
  std::vector<DevicePacket> output;
};

PreviewOptions Options(std::vector<PreviewInput> inputs, int64_t durationTicks = 0) {
  PreviewOptions options;
  options.inputs = std::move(inputs);
  options.durationTicks = durationTicks;
  return options;
}

Preview Make(const MuxConfig& cfg, const PreviewOptions& options) {
  std::vector<uint8_t> bytes;
  Preview preview;
  preview.report = RunPreview(cfg, options, [&bytes](std::span<const uint8_t> block) {
    bytes.insert(bytes.end(), block.begin(), block.end());
    return true;
  });
  preview.output = PacketsOf(bytes);
  return preview;
}

std::map<int, int> CountByPid(const std::vector<DevicePacket>& packets) {
  std::map<int, int> counts;
  for (const DevicePacket& p : packets) ++counts[TsPid(p)];
  return counts;
}

// Program "One" on input 1: PCR and video 0x101 -> 0x201, audio 0x102 -> 0x202, PMT 0x100; a ghost
// 0x150 -> 0x250 on input 1. The output runs at `rate` (Byte mode).
std::unique_ptr<MuxConfig> OneProgramConfig(int64_t rate, bool pcrAdjust) {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Net");
  cfg->A.TransportStreamId = 7;
  ProgramEntry& p = AddProgram(*cfg, 1, 0x100, 1, "One");
  p.PcrPidIn = p.VideoPidIn = 0x101;
  p.PcrPidOut = p.VideoPidOut = 0x201;
  p.VideoType = 0;
  p.Audio[0].PidIn = 0x102;
  p.Audio[0].PidOut = 0x202;
  p.PcrAdjust = pcrAdjust ? 1 : 0;
  AddGhost(*cfg, 1, 0x150, 0x250);
  SetPacing(*cfg, PacingForBitRate(rate, true));
  return cfg;
}

class PreviewTest : public ::testing::Test {
 protected:
  std::filesystem::path File(const char* name) { return dir_.path() / name; }
  TempDir dir_;
};

TEST_F(PreviewTest, MappedPidsGoOutRemappedAndEverythingElseIsDropped) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  // The capture's own PAT and an unmapped PID must not reach the output.
  WriteCapture(File("in1.ts"), Capture(2000, 0x101, {{0x102, 5}, {0x150, 7}, {0x300, 3}, {kPatPid, 50}}));
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
  ASSERT_EQ(preview.report.error, "");

  const std::map<int, int> in = CountByPid(PacketsOf(ReadBytes(File("in1.ts"))));
  const std::map<int, int> out = CountByPid(preview.output);
  EXPECT_EQ(out.at(0x201), in.at(0x101));
  EXPECT_EQ(out.at(0x202), in.at(0x102));
  EXPECT_EQ(out.at(0x250), in.at(0x150));
  for (int gone : {0x101, 0x102, 0x150, 0x300}) EXPECT_EQ(out.count(gone), 0u) << gone;
  for (const DevicePacket& p : preview.output)
    if (TsPid(p) == kPatPid) {
      EXPECT_EQ(p[kSectionOffset], kPatTableId) << "a PAT packet that is not the image's";
    }
  EXPECT_EQ(preview.report.Dropped(), 0);
  EXPECT_EQ(preview.report.packets, static_cast<int64_t>(preview.output.size()));
}

TEST_F(PreviewTest, ContinuityCountersRunWithoutGapsOnEveryOutputPid) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  std::vector<DevicePacket> capture = Capture(1500, 0x101, {{0x102, 4}, {0x150, 9}});
  for (std::size_t i = 0; i < capture.size(); i += 3) SetContinuity(capture[i], static_cast<int>(i * 7));  // broken
  WriteCapture(File("in1.ts"), capture);
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));

  std::map<int, int> last;
  int checked = 0;
  for (const DevicePacket& p : preview.output) {
    const int pid = TsPid(p);
    if (pid == kNullPid || !HasPayload(p)) continue;
    const int counter = p[3] & 0x0F;
    if (last.count(pid)) {
      EXPECT_EQ(counter, (last[pid] + 1) % 16) << "PID " << pid;
      ++checked;
    }
    last[pid] = counter;
  }
  EXPECT_GT(checked, 500);
}

TEST_F(PreviewTest, TablesRecurAtTheirIntervals) {
  const int64_t rate = 2'000'000;
  const auto cfg = OneProgramConfig(rate, false);
  WriteCapture(File("in1.ts"), Capture(6000, 0x101, {{0x102, 5}}));  // about 9 s
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
  const double slotSeconds = 1504.0 / static_cast<double>(BitRateFromPacing(ActivePacing(*cfg)));

  struct Expectation {
    int pid;
    double interval;
  };
  for (const Expectation& e :
       {Expectation{kPatPid, 0.1}, Expectation{0x100, 0.1}, Expectation{kSdtPid, 1.0}, Expectation{kNitPid, 5.0}}) {
    std::vector<double> times;
    for (std::size_t n = 0; n < preview.output.size(); ++n)
      if (TsPid(preview.output[n]) == e.pid) times.push_back(static_cast<double>(n) * slotSeconds);
    ASSERT_GE(times.size(), 2u) << e.pid;
    EXPECT_LT(times.front(), 0.01) << e.pid;
    // Tables due at once go out one after the other: each may wait for the four of them.
    for (std::size_t i = 1; i < times.size(); ++i)
      EXPECT_NEAR(times[i] - times[i - 1], e.interval, 4 * slotSeconds) << "PID " << e.pid << " repeat " << i;
    EXPECT_NEAR((times.back() - times.front()) / static_cast<double>(times.size() - 1), e.interval, slotSeconds)
        << e.pid;
  }
}

// Output slot n is at floor(n x 1504 x 27e6 / rate); a restamped PCR sits on the line through
// its slots, so the rate counted over the output's PCRs is the configuration's.
TEST_F(PreviewTest, RestampedPcrsSitOnTheirOutputPositionsAtTheEffectiveRate) {
  const int64_t rate = 3'000'000;
  auto cfg = OneProgramConfig(rate, true);
  // A second program on input 2 whose PCRs pass unchanged: its PCR PID has a capture of its own
  // and contends with input 1 for the slots, so its packets wait for varying times.
  ProgramEntry& two = AddProgram(*cfg, 2, 0x110, 2, "Two");
  two.PcrPidIn = two.VideoPidIn = 0x111;
  two.PcrPidOut = two.VideoPidOut = 0x211;
  two.VideoType = 0;
  WriteCapture(File("in1.ts"), Capture(3000, 0x101, {{0x102, 2}}));
  WriteCapture(File("in2.ts"), Capture(2900, 0x111, {{0x111, 2}}, 123'456'789));
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}, {2, File("in2.ts"), 0}}));
  ASSERT_EQ(preview.report.error, "");
  ASSERT_EQ(preview.report.Dropped(), 0);

  const int64_t effective = BitRateFromPacing(ActivePacing(*cfg));
  std::optional<std::pair<std::size_t, int64_t>> first;
  std::pair<std::size_t, int64_t> last{};
  for (std::size_t n = 0; n < preview.output.size(); ++n) {
    if (TsPid(preview.output[n]) != 0x201) continue;
    const int64_t pcr = *ReadPcr(preview.output[n]);
    const auto slot = static_cast<int64_t>(static_cast<long double>(n) * 1504 * 27e6L / effective);
    if (!first) first = {n, pcr - slot};
    EXPECT_LE(std::abs(PcrDistance(first->second, pcr - slot)), 14) << "slot " << n;  // 500 ns is 13.5 ticks
    last = {n, pcr};
  }
  ASSERT_TRUE(first);
  const int64_t firstPcr = *ReadPcr(preview.output[first->first]);
  const double measured = static_cast<double>(last.first - first->first) * 1504 * 27e6 /
                          static_cast<double>(PcrDistance(firstPcr, last.second));
  EXPECT_NEAR(measured, static_cast<double>(effective), static_cast<double>(effective) * 0.001);

  EXPECT_LE(preview.report.pcrPerPid.at(0x201).worstTicks, 1);
  EXPECT_GT(preview.report.pcrPerPid.at(0x201).count, 100);
  EXPECT_GT(preview.report.pcrPerPid.at(0x211).worstTicks, 14) << "waiting in the multiplexer moves passed PCRs";
}

// Two captures joined end to end: the clock jumps back at the join. The jump is the capture's, not
// an inaccuracy, so the PCRs are measured from the join on as a new run.
TEST_F(PreviewTest, PcrInaccuracyIsMeasuredBetweenClockDiscontinuities) {
  const auto cfg = OneProgramConfig(3'000'000, true);
  std::vector<DevicePacket> joined = Capture(2000, 0x101, {{0x102, 2}}, 900'000'000);
  const std::vector<DevicePacket> second = Capture(2000, 0x101, {{0x102, 2}}, 1'000'000);
  joined.insert(joined.end(), second.begin(), second.end());
  WriteCapture(File("in1.ts"), joined);
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
  ASSERT_EQ(preview.report.error, "");
  EXPECT_GT(preview.report.pcrPerPid.at(0x201).count, 150);
  EXPECT_LE(preview.report.pcrPerPid.at(0x201).worstTicks, 1);
}

// Program One's capture with `frames` PCR packets in a row after packet 1000, each 40 ms after the
// one before (a still picture at 25 frames a second sends one packet a frame: 37,600 bit/s, below
// any input's rate), every later PCR moved on by that time.
std::vector<DevicePacket> CaptureWithStillFrames(int frames) {
  constexpr int64_t kFrameTicks = kPcrClockHz / 25;
  std::vector<DevicePacket> capture = Capture(2000, 0x101, {{0x102, 2}});
  const int64_t stillFrom = *ReadPcr(capture[1000]);
  for (auto p = capture.begin() + 1001; p != capture.end(); ++p)
    if (const std::optional<int64_t> pcr = ReadPcr(*p)) WritePcr(*p, *pcr + frames * kFrameTicks);
  std::vector<DevicePacket> still;
  for (int frame = 1; frame <= frames; ++frame) still.push_back(PcrPacket(0x101, 0, stillFrom + frame * kFrameTicks));
  capture.insert(capture.begin() + 1001, still.begin(), still.end());
  return capture;
}

// Program One's capture whose first PCR is on a PID the configuration does not take, or in a packet
// damaged in transit, once more between two PCRs of its clock.
std::vector<DevicePacket> CaptureWithStrayPcrs(bool damaged) {
  DevicePacket stray = PcrPacket(0x160, 0, 123'456'789);
  if (damaged) stray[1] |= 0x80;  // transport_error_indicator
  std::vector<DevicePacket> capture = Capture(2000, 0x101, {{0x102, 2}});
  capture[0] = capture[30] = stray;
  return capture;
}

// Restamping puts each PCR of the capture's clock PID on its output position, within a tick.
TEST_F(PreviewTest, EveryPcrOfTheClockPidSitsOnItsOutputPosition) {
  const auto cfg = OneProgramConfig(3'000'000, true);
  const std::pair<const char*, std::vector<DevicePacket>> cases[] = {
      {"still frames", CaptureWithStillFrames(3)},
      {"a stray PCR on another PID first", CaptureWithStrayPcrs(false)},
      {"a PCR in a damaged packet first", CaptureWithStrayPcrs(true)},
  };
  for (const auto& [what, capture] : cases) {
    SCOPED_TRACE(what);
    WriteCapture(File("in1.ts"), capture);
    const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
    ASSERT_EQ(preview.report.error, "");
    EXPECT_EQ(preview.report.Dropped(), 0);
    EXPECT_GT(preview.report.pcrPerPid.at(0x201).count, 95);
    EXPECT_LE(preview.report.pcrPerPid.at(0x201).worstTicks, 1);
  }
}

TEST_F(PreviewTest, ContentAboveTheRateIsDroppedAndCountedWhileTablesStillRecur) {
  const auto cfg = OneProgramConfig(500'000, false);  // the capture's selected content needs ~1 Mbit/s
  WriteCapture(File("in1.ts"), Capture(2000, 0x101, {{0x102, 1}}));
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
  ASSERT_EQ(preview.report.error, "");

  const std::map<int, int> in = CountByPid(PacketsOf(ReadBytes(File("in1.ts"))));
  const std::map<int, int> out = CountByPid(preview.output);
  EXPECT_GT(preview.report.Dropped(), 500);
  for (const auto& [inPid, outPid] : {std::pair{0x101, 0x201}, std::pair{0x102, 0x202}}) {
    const auto dropped = preview.report.droppedPerPid.count(outPid) ? preview.report.droppedPerPid.at(outPid) : 0;
    EXPECT_EQ(out.at(outPid) + dropped, in.at(inPid)) << "every packet either goes out or is counted";
  }
  EXPECT_GE(out.at(kPatPid), 25) << "about 3 s of output keeps its PAT every 100 ms";
  EXPECT_EQ(out.count(kNullPid), 0u);
}

TEST_F(PreviewTest, GarbageIsSkippedAndCountedAndThePacketsAroundItKept) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  const std::vector<DevicePacket> packets = Capture(400, 0x101, {{0x102, 2}});
  std::vector<uint8_t> bytes = {0x00, 0x47, 0x13};  // a false sync byte among them
  const std::vector<uint8_t> clean = Flatten(packets);
  bytes.insert(bytes.end(), clean.begin(), clean.begin() + 200 * kPacketSize);
  bytes.insert(bytes.end(), 50, 0xAA);
  bytes.insert(bytes.end(), clean.begin() + 200 * kPacketSize, clean.end());
  bytes.insert(bytes.end(), 100, 0x47);  // a cut packet at the end
  WriteBytes(File("in1.ts"), bytes);
  const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));

  EXPECT_EQ(preview.report.skippedBytesPerInput.at(1), 3 + 50 + 100);
  const std::map<int, int> in = CountByPid(packets);
  const std::map<int, int> out = CountByPid(preview.output);
  EXPECT_EQ(out.at(0x201), in.at(0x101));
  EXPECT_EQ(out.at(0x202), in.at(0x102));
}

// ASI cards record 204-byte packets (16 Reed-Solomon bytes after each), others 192-byte ones (a
// 4-byte timestamp before each). Either previews as its 188-byte packets would, the extra bytes (sync
// values among them) neither taken for packets nor counted as garbage, and the summary says how the
// capture was read. Garbage in the middle is skipped and counted as in a plain capture.
TEST_F(PreviewTest, CapturesOf204And192BytePacketsPreviewAsTheirPackets) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  const std::vector<DevicePacket> packets = Capture(400, 0x101, {{0x102, 2}});
  WriteCapture(File("plain.ts"), packets);
  const Preview plain = Make(*cfg, Options({{1, File("plain.ts"), 0}}));
  ASSERT_EQ(plain.report.error, "");
  EXPECT_TRUE(plain.report.notes.empty());

  struct Layout {
    const char* what;
    bool timestamped;             // a 4-byte arrival time before each packet
    std::vector<uint8_t> parity;  // the bytes after each packet
    const char* note;
  };
  const std::vector<uint8_t> parity{0x47, 0x00, 0x47, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x47, 0x47};
  const Layout layouts[] = {
      {"204", false, parity, "input 1 was read as 204-byte packets, the 16 Reed-Solomon bytes after each passed over"},
      {"192", true, {}, "input 1 was read as 192-byte packets, the 4-byte timestamp before each passed over"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (i == 200) bytes.insert(bytes.end(), 50, 0xAA);
      if (layout.timestamped) {
        const auto time = static_cast<uint32_t>(i * 1036 + 0x4700);  // 27 MHz ticks; some bytes are sync values
        for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(time >> shift));
      }
      bytes.insert(bytes.end(), packets[i].begin(), packets[i].end());
      bytes.insert(bytes.end(), layout.parity.begin(), layout.parity.end());
    }
    WriteBytes(File("wide.ts"), bytes);
    const Preview wide = Make(*cfg, Options({{1, File("wide.ts"), 0}}));
    ASSERT_EQ(wide.report.error, "");
    EXPECT_EQ(wide.report.skippedBytesPerInput.at(1), 50);
    EXPECT_TRUE(wide.output == plain.output) << "not the plain capture's preview";
    EXPECT_EQ(wide.report.notes, std::vector<std::string>{layout.note});
  }
}

TEST_F(PreviewTest, ACaptureWithoutPcrsIsTimedByAGivenRateAndRefusedWithoutOne) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  WriteCapture(File("in1.ts"), Capture(1000, -1, {{0x102, 2}, {0x101, 3}}));

  const Preview refused = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
  EXPECT_NE(refused.report.error.find("input 1: no two PCRs"), std::string::npos) << refused.report.error;

  const Preview timed = Make(*cfg, Options({{1, File("in1.ts"), kInputRate}}));
  ASSERT_EQ(timed.report.error, "");
  // 1000 packets at 1 Mbit/s last 1.504 s; the output ends when the last one has gone out.
  EXPECT_NEAR(timed.report.Seconds(), 1.504, 0.01);
  EXPECT_EQ(CountByPid(timed.output).at(0x202), CountByPid(PacketsOf(ReadBytes(File("in1.ts")))).at(0x102));
}

TEST_F(PreviewTest, DurationBoundsTheOutputAndAMissingCaptureIsAnError) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  WriteCapture(File("in1.ts"), Capture(3000, 0x101, {{0x102, 2}}));
  const Preview bounded = Make(*cfg, Options({{1, File("in1.ts"), 0}}, 27'000'000 / 2));
  EXPECT_NEAR(bounded.report.Seconds(), 0.5, 0.001);

  const Preview missing = Make(*cfg, Options({{1, File("absent.ts"), 0}}));
  EXPECT_NE(missing.report.error.find("input 1:"), std::string::npos);
  EXPECT_TRUE(missing.output.empty());
}

TEST_F(PreviewTest, ProgressCountsTheCapturesReadAndAFalseAnswerStopsThePreview) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  WriteCapture(File("in1.ts"), Capture(30000, 0x101, {{0x102, 2}}));
  const auto size = static_cast<int64_t>(std::filesystem::file_size(File("in1.ts")));

  PreviewOptions whole = Options({{1, File("in1.ts"), 0}});
  std::vector<PreviewProgress> seen;
  whole.progress = [&seen](const PreviewProgress& progress) {
    seen.push_back(progress);
    return true;
  };
  const Preview all = Make(*cfg, whole);
  ASSERT_GE(seen.size(), 2u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].inputBytesRead, seen[i - 1].inputBytesRead);
  EXPECT_EQ(seen.back().inputBytesRead, size);
  EXPECT_EQ(seen.back().inputBytesTotal, size);
  EXPECT_FALSE(all.report.cancelled);

  PreviewOptions stopped = whole;
  int calls = 0;
  stopped.progress = [&calls](const PreviewProgress&) { return ++calls < 2; };
  const Preview cut = Make(*cfg, stopped);
  EXPECT_TRUE(cut.report.cancelled);
  EXPECT_EQ(calls, 2);
  EXPECT_LT(cut.output.size(), all.output.size());
}

// A capture of which the map takes nothing is read to its end in search of a packet, with no output
// made meanwhile: the word to the caller comes with every block read, so a cancel stops that too.
TEST_F(PreviewTest, ACancelStopsTheReadingOfACaptureThatFeedsNothing) {
  auto cfg = OneProgramConfig(4'000'000, false);
  AddGhost(*cfg, 2, 0x777, 0x277);
  WriteCapture(File("in1.ts"), Capture(3000, 0x101, {{0x102, 2}}));
  WriteCapture(File("in2.ts"), Capture(60000, -1, {{0x300, 1}}));
  const auto firstSize = static_cast<int64_t>(std::filesystem::file_size(File("in1.ts")));
  const int64_t stopAt = firstSize + (1 << 20);

  PreviewOptions options = Options({{1, File("in1.ts"), 0}, {2, File("in2.ts"), kInputRate}});
  PreviewProgress last;
  options.progress = [&](const PreviewProgress& progress) {
    last = progress;
    return progress.inputBytesRead < stopAt;
  };
  const Preview preview = Make(*cfg, options);
  EXPECT_TRUE(preview.report.cancelled);
  EXPECT_GE(last.inputBytesRead, stopAt);
  EXPECT_LT(last.inputBytesRead, stopAt + (1 << 20)) << "read on long after the cancel";
  EXPECT_GT(last.inputBytesTotal, stopAt + (4 << 20));
}

// The section a table packet of the image's builders carries, from table_id to CRC.
std::span<const uint8_t> SectionOf(const DevicePacket& packet) {
  const std::size_t size = kSectionHeaderSize + static_cast<std::size_t>(SectionLength(packet));
  return std::span(packet).subspan(kSectionOffset, size);
}

// The elementary PIDs a PMT section lists, in order, and its PCR PID first.
std::vector<int> PmtPids(std::span<const uint8_t> pmt) {
  const std::size_t bodyAt = kSectionHeaderSize + kSectionHeadRestSize;
  const std::size_t end = pmt.size() - kCrcSize;
  std::vector<int> pids{(pmt[bodyAt] & 0x1F) << 8 | pmt[bodyAt + 1]};
  std::size_t at = bodyAt + 4 + static_cast<std::size_t>((pmt[bodyAt + 2] & 0x0F) << 8 | pmt[bodyAt + 3]);
  while (at < end) {
    pids.push_back((pmt[at + 1] & 0x1F) << 8 | pmt[at + 2]);
    at += 5 + static_cast<std::size_t>((pmt[at + 3] & 0x0F) << 8 | pmt[at + 4]);
  }
  return pids;
}

// The first section sent on `pid`, joined from the packet that starts it (pointer_field 0, as the
// preview sends its tables) and those that follow on that PID; empty when there is none.
std::vector<uint8_t> FirstSectionOn(const std::vector<DevicePacket>& output, int pid) {
  std::vector<uint8_t> section;
  std::size_t size = 0;
  for (const DevicePacket& p : output) {
    if (TsPid(p) != pid || (section.empty() && (p[1] & kUnitStart) == 0)) continue;
    const std::size_t from = section.empty() ? kSectionOffset : kTsHeaderSize;
    section.insert(section.end(), p.begin() + static_cast<std::ptrdiff_t>(from), p.end());
    size = kSectionHeaderSize + static_cast<std::size_t>((section[1] & 0x0F) << 8 | section[2]);
    if (section.size() >= size) break;
  }
  section.resize(std::min(section.size(), size));
  return section;
}

TEST(PassedPmt, IsTheInputsPmtRewrittenThroughTheProgramsMap) {
  // The input's PMT: PCR and video 0x101, audio 0x102 and 0x103, made by the image's own builder.
  auto source = NewConfig();
  ProgramEntry& in = AddProgram(*source, 1, 0x100, 5, "In");
  in.PcrPidOut = in.VideoPidOut = 0x101;
  in.VideoType = 0;
  in.Audio[0] = {0, 0x102, 0x102, 0, 0};
  in.Audio[1] = {4, 0x103, 0x103, 0, 0};
  const DevicePacket inputPmt = BuildPmt(*source, 0);
  ASSERT_EQ(PmtPids(SectionOf(inputPmt)), (std::vector<int>{0x101, 0x101, 0x102, 0x103}));

  auto cfg = NewConfig();
  ProgramEntry& program = AddProgram(*cfg, 1, 0x100, 5, "Out");
  program.PcrPidIn = program.VideoPidIn = 0x101;
  program.PcrPidOut = program.VideoPidOut = 0x201;
  program.Audio[0] = {0, 0x103, 0x203, 0, 0};  // 0x102 is not taken
  program.GeneratePmt = 0;
  const std::vector<DevicePacket> rewritten = RewritePmt(SectionOf(inputPmt), program);
  ASSERT_EQ(rewritten.size(), 1u);
  EXPECT_EQ(PmtPids(SectionOf(rewritten[0])), (std::vector<int>{0x201, 0x201, 0x203}));
  EXPECT_EQ(Crc32Mpeg2(SectionOf(rewritten[0])), 0u) << "CRC of the new section";

  program.ServiceId = 6;  // another program's PMT on the same PID is not this one's
  EXPECT_TRUE(RewritePmt(SectionOf(inputPmt), program).empty());
}

TEST_F(PreviewTest, OnePassOverACaptureFindsThePmtOfEachProgramThatIsThere) {
  auto source = NewConfig();
  for (const auto& [pmtPid, service, name] : {std::tuple{0x100, 5, "Five"}, std::tuple{0x110, 7, "Seven"}}) {
    ProgramEntry& in = AddProgram(*source, 1, static_cast<int16_t>(pmtPid), static_cast<uint16_t>(service), name);
    in.PcrPidOut = in.VideoPidOut = static_cast<int16_t>(pmtPid + 1);
    in.VideoType = 0;
  }
  std::vector<DevicePacket> capture = Capture(500, 0x101, {});
  capture[300] = BuildPmt(*source, 1);  // Seven's, late in the capture
  capture[400] = BuildPmt(*source, 0);
  WriteCapture(File("in1.ts"), capture);

  auto cfg = NewConfig();
  std::vector<const ProgramEntry*> programs;
  for (const auto& [pmtPid, service, name] :
       {std::tuple{0x110, 7, "Seven"}, std::tuple{0x120, 9, "Absent"}, std::tuple{0x100, 5, "Five"}}) {
    ProgramEntry& program = AddProgram(*cfg, 1, static_cast<int16_t>(pmtPid), static_cast<uint16_t>(service), name);
    program.PcrPidIn = program.VideoPidIn = static_cast<int16_t>(pmtPid + 1);
    program.PcrPidOut = program.VideoPidOut = static_cast<int16_t>(pmtPid + 0x101);
    programs.push_back(&program);
  }
  const std::vector<std::vector<DevicePacket>> found = FindPassedPmts(File("in1.ts"), programs);
  ASSERT_EQ(found.size(), 3u);
  ASSERT_EQ(found[0].size(), 1u);
  ASSERT_EQ(found[2].size(), 1u);
  EXPECT_EQ(PmtPids(SectionOf(found[0][0])), (std::vector<int>{0x211, 0x211}));
  EXPECT_EQ(PmtPids(SectionOf(found[2][0])), (std::vector<int>{0x201, 0x201}));
  EXPECT_TRUE(found[1].empty()) << "no PMT of service 9 in the capture";
  EXPECT_TRUE(FindPassedPmts(File("absent.ts"), programs)[0].empty());
}

struct EsSpec {
  uint8_t type;
  int pid;
  std::size_t descriptorBytes;  // of one private descriptor; 0 for none
};

// A private descriptor of `size` bytes in all.
void AppendDescriptor(std::vector<uint8_t>& out, std::size_t size) {
  if (size == 0) return;
  out.push_back(0x80);
  out.push_back(static_cast<uint8_t>(size - kDescriptorHeaderSize));
  out.insert(out.end(), size - kDescriptorHeaderSize, 0x5A);
}

// A PMT section from table_id to CRC, as a capture's multiplexer may write it: program `service`,
// the PCR on `pcrPid`, `programInfo` bytes of descriptors (up to 255 a descriptor), then `streams`.
std::vector<uint8_t> PmtSection(int service, int pcrPid, std::size_t programInfo, const std::vector<EsSpec>& streams) {
  std::vector<uint8_t> s{kPmtTableId, 0, 0, static_cast<uint8_t>(service >> 8), static_cast<uint8_t>(service), 0xC3, 0,
                         0, static_cast<uint8_t>(0xE0 | pcrPid >> 8), static_cast<uint8_t>(pcrPid),
                         static_cast<uint8_t>(0xF0 | programInfo >> 8), static_cast<uint8_t>(programInfo)};
  for (std::size_t left = programInfo; left > 0; left -= std::min<std::size_t>(left, 255))
    AppendDescriptor(s, std::min<std::size_t>(left, 255));
  for (const EsSpec& e : streams) {
    s.insert(s.end(), {e.type, static_cast<uint8_t>(0xE0 | e.pid >> 8), static_cast<uint8_t>(e.pid),
                       static_cast<uint8_t>(0xF0 | e.descriptorBytes >> 8), static_cast<uint8_t>(e.descriptorBytes)});
    AppendDescriptor(s, e.descriptorBytes);
  }
  const std::size_t length = s.size() - kSectionHeaderSize + kCrcSize;
  s[1] = static_cast<uint8_t>(kPsiLengthFlags | length >> 8);
  s[2] = static_cast<uint8_t>(length);
  const uint32_t crc = Crc32Mpeg2(s);
  for (int shift : {24, 16, 8, 0}) s.push_back(static_cast<uint8_t>(crc >> shift));
  return s;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Program "One" of OneProgramConfig, its PMT taken from input 1 at PID 0x100, read from a PMT put
// into the capture's packets every way a multiplexer may put it. Each time the PMT goes out with
// the PCR and video on 0x201, the audio on 0x202, the unmapped stream 0x103 gone and the input's
// descriptors kept, whole across as many packets as it needs; a damaged copy is passed over.
TEST_F(PreviewTest, APassedPmtIsFoundWhereverItsPacketsPutIt) {
  auto cfg = OneProgramConfig(4'000'000, false);
  cfg->A.Programs[0].GeneratePmt = 0;
  const std::vector<EsSpec> streams{{0x02, 0x101, 0}, {0x04, 0x102, 6}, {0x06, 0x103, 0}};
  const std::vector<uint8_t> pmt = PmtSection(1, 0x101, 6, streams);
  const std::vector<uint8_t> longPmt = PmtSection(1, 0x101, 400, streams);  // three packets' worth
  const std::vector<uint8_t> otherPmt = PmtSection(9, 0x111, 0, {{0x02, 0x111, 0}});
  std::vector<uint8_t> damaged = pmt;
  damaged[12] ^= 0x01;  // a bit of the first stream's type: the CRC no longer holds

  struct Placement {
    const char* what;
    std::vector<std::vector<uint8_t>> payloads;  // each a pointer_field and sections, in packets of its own
    bool stuffed;                               // adaptation-field stuffing fills each first packet
    std::size_t programInfo;
  };
  const Placement placements[] = {
      {"after adaptation-field stuffing", {Joined({{0}, pmt})}, true, 6},
      {"after the pointer_field's skip", {Joined({{4, 0xAB, 0xCD, 0xEF, 0x12}, pmt})}, false, 6},
      {"after another program's PMT in its packet", {Joined({{0}, otherPmt, pmt})}, false, 6},
      {"across packets", {Joined({{0}, longPmt})}, false, 400},
      {"across packets after stuffing", {Joined({{0}, longPmt})}, true, 400},
      {"after a damaged copy", {Joined({{0}, damaged}), Joined({{0}, pmt})}, false, 6},
  };
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.what);
    std::vector<DevicePacket> capture = Capture(600, 0x101, {{0x102, 3}});
    std::size_t at = 100;
    for (const std::vector<uint8_t>& payload : placement.payloads) {
      const std::size_t stuffing = placement.stuffed ? kTsPayloadSize - payload.size() % kTsPayloadSize : 0;
      for (const DevicePacket& packet : PsiPackets(0x100, payload, stuffing)) capture[at++] = packet;
    }
    WriteCapture(File("in1.ts"), capture);
    const Preview preview = Make(*cfg, Options({{1, File("in1.ts"), 0}}));
    ASSERT_EQ(preview.report.error, "");
    EXPECT_EQ(preview.report.faults, std::vector<std::string>{});

    EXPECT_EQ(FirstSectionOn(preview.output, 0x100),
              PmtSection(1, 0x201, placement.programInfo, {{0x02, 0x201, 0}, {0x04, 0x202, 6}}));
  }
}

TEST(InputRate, RunsFromTensOfKilobitsToWhatAnAsiInputCarries) {
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"40000", 40'000}, {"216000000", 216'000'000}, {"2000000", 2'000'000}, {"1", std::nullopt},
      {"39999", std::nullopt}, {"216000001", std::nullopt}, {"1000000000", std::nullopt}, {"", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& [text, rate] : cases) EXPECT_EQ(InputRateFromText(text), rate) << text;
}

// `packets` packets, PCRs on 0x101 and audio on 0x102 by turns; the PCR runs at 1 Mbit/s except
// that each PCR from packet `slowFrom` to `slowTo` comes 0.9 s late on the one before it, as a
// broken or hand-made capture's might: 3 kbit/s, no rate a capture runs at.
std::vector<DevicePacket> SlowingCapture(int packets, int slowFrom, int slowTo) {
  std::vector<DevicePacket> capture;
  int64_t late = 0;
  for (int i = 0; i < packets; ++i) {
    if (i % 2 == 1) {
      capture.push_back(TsPacket(0x102, i / 2));
      continue;
    }
    if (i >= slowFrom && i < slowTo) late += kPcrClockHz * 9 / 10;
    capture.push_back(PcrPacket(0x101, i / 2, 1'000'000 + static_cast<int64_t>(i * kTicksPerInputPacket) + late));
  }
  return capture;
}

// A capture is as long as its packets at the lowest input rate at most: late PCRs are real time
// while the capture as a whole runs at that rate or faster, later ones are bridged at the rate found
// before, and a capture that has no other rate is refused.
TEST_F(PreviewTest, PcrsAtNoInputRateDoNotStretchTheOutput) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  WriteCapture(File("slowing.ts"), SlowingCapture(1000, 400, 600));
  const Preview bridged = Make(*cfg, Options({{1, File("slowing.ts"), 0}}));
  ASSERT_EQ(bridged.report.error, "");
  // The late PCRs count while the capture so far runs at 40000 bit/s or faster: by packet 600 it has
  // lasted 21.60 s, where its 600 packets take 22.56 s at that rate; the 400 after add 0.60 s.
  EXPECT_NEAR(bridged.report.Seconds(), 22.204, 0.01);
  EXPECT_EQ(bridged.report.Dropped(), 0);

  WriteCapture(File("slow.ts"), SlowingCapture(200, 0, 200));
  const Preview refused = Make(*cfg, Options({{1, File("slow.ts"), 0}}));
  EXPECT_EQ(refused.report.error,
            "input 1: its PCRs on PID 257 time it at 3331 bit/s, and an input needs a rate in bit/s from 40000 to "
            "216000000");
}

// A capture that gives the output nothing is an error that names the input and what it holds.
TEST_F(PreviewTest, ACaptureThatGivesNothingIsAnErrorSayingWhy) {
  auto cfg = OneProgramConfig(4'000'000, false);
  std::vector<uint8_t> noise(37'000);
  std::mt19937 random(7);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  const auto* record = reinterpret_cast<const uint8_t*>(cfg.get());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t rate;
    std::string error;
  };
  const Case cases[] = {
      {"empty", {}, 0, "input 1: in1.ts is empty"},
      {"noise", noise, 0, "input 1: in1.ts is no transport stream: 36624 of its 37000 bytes are in no packet"},
      {"a record", {record, record + sizeof(MuxConfig)}, kInputRate,
       "input 1: in1.ts is no transport stream: 13880 of its 13880 bytes are in no packet"},
      {"null packets", Flatten(Capture(500, -1, {})), 0, "input 1: the 500 packets of in1.ts are all null packets"},
      {"null packets at a rate", Flatten(Capture(500, -1, {})), kInputRate,
       "input 1: the 500 packets of in1.ts are all null packets"},
      {"other PIDs", Flatten(Capture(500, 0x301, {{0x302, 2}})), 0,
       "input 1: none of the 500 packets of in1.ts is on a PID the configuration takes from this input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(File("in1.ts"), c.bytes);
    EXPECT_EQ(Make(*cfg, Options({{1, File("in1.ts"), c.rate}})).report.error, c.error);
  }
}

// Megabytes of zeros are read through to their end and refused; a capture still being recorded is
// read as far as it went when the preview opened it.
TEST_F(PreviewTest, ACaptureIsReadToItsEndAsItWasWhenOpened) {
  const auto cfg = OneProgramConfig(4'000'000, false);
  WriteBytes(File("zeros.ts"), std::vector<uint8_t>(16 << 20));
  EXPECT_EQ(Make(*cfg, Options({{1, File("zeros.ts"), 0}})).report.error,
            "input 1: zeros.ts is no transport stream: 16777216 of its 16777216 bytes are in no packet");

  const std::vector<DevicePacket> first = Capture(300, 0x101, {{0x102, 2}});
  WriteCapture(File("growing.ts"), first);
  TsFileReader reader(File("growing.ts"));
  WriteCapture(File("later.ts"), Capture(300, 0x101, {{0x102, 2}}));
  {
    std::ofstream more(File("growing.ts"), std::ios::binary | std::ios::app);
    const std::vector<uint8_t> bytes = ReadBytes(File("later.ts"));
    more.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  int packets = 0;
  while (!reader.Next().empty()) ++packets;
  EXPECT_EQ(packets, 300);
}

}  // namespace
