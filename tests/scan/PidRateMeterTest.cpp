// The rate of each PID on the input's own clock: exact on a constant-rate stream, the busiest second
// apart from the mean in whole packets, the rate its bursts need, jumps in the clock bridged, slow
// stretches kept as the PCRs time them, stray PCRs passed over, and the part to read cut where it
// was asked to.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "CaptureBuilders.h"
#include "scan/PidRateMeter.h"
#include "ts/TsFields.h"

namespace {

constexpr int kClockPid = 100;
constexpr int kVideoPid = 200;
constexpr int kFillPid = 0x1FFF;
constexpr int kStrayPid = 300;
// 2 256 000 bit/s: 1500 packets a second, 18 000 ticks of 27 MHz each.
constexpr int64_t kRate = 2'256'000;
constexpr int64_t kMeterPacketTicks = 18'000;
constexpr int64_t kMeterPacketsPerSecond = 1500;

// A stream at kRate: a PCR packet every `pcrEvery` packets (30: 20 ms) on kClockPid, packets of
// kVideoPid where `video` says so, null packets between. `jump` shifts every PCR from packet `jumpAt` on.
struct Stream {
  int64_t packets = 3 * kMeterPacketsPerSecond;
  std::function<bool(int64_t)> video = [](int64_t index) { return index % 3 == 1; };
  int64_t jumpAt = -1;
  int64_t jump = 0;
  int64_t firstPcrAt = 0;
  int64_t pcrEvery = 30;

  std::vector<DevicePacket> Packets() const {
    std::vector<DevicePacket> out;
    for (int64_t i = 0; i < packets; ++i) {
      const int64_t pcr = i * kMeterPacketTicks + (jumpAt >= 0 && i >= jumpAt ? jump : 0) + 1'000'000;
      if (i % pcrEvery == 0 && i >= firstPcrAt)
        out.push_back(PcrPacket(kClockPid, 0, pcr));
      else
        out.push_back(TsPacket(video(i) ? kVideoPid : kFillPid, 0));
    }
    return out;
  }
};

PidRateMeter MeasuredPackets(const std::vector<DevicePacket>& packets, int64_t constantRate = 0,
                             int64_t untilTicks = 0) {
  PidRateMeter meter(constantRate);
  for (const DevicePacket& p : packets)
    if (!meter.Count(p, untilTicks)) break;
  meter.Finish();
  return meter;
}

PidRateMeter Measured(const Stream& stream, int64_t constantRate = 0, int64_t untilTicks = 0) {
  return MeasuredPackets(stream.Packets(), constantRate, untilTicks);
}

TEST(PidRateMeter, AConstantRateStreamIsMeasuredExactlyByItsPcrsOrAGivenRate) {
  for (const int64_t constantRate : {int64_t{0}, kRate}) {
    SCOPED_TRACE(constantRate);
    const PidRateMeter meter = Measured(Stream{}, constantRate);
    EXPECT_TRUE(meter.timed());
    EXPECT_EQ(meter.timedTicks(), 3 * kPcrClockHz);
    EXPECT_EQ(meter.clockPid(), constantRate > 0 ? -1 : kClockPid);
    // A packet in 3 at kVideoPid, one in 30 on the clock PID, the rest null.
    EXPECT_EQ(meter.RateOf(kVideoPid).mean, kRate / 3);
    EXPECT_EQ(meter.RateOf(kVideoPid).peak, kRate / 3);
    EXPECT_EQ(meter.RateOf(kClockPid).mean, kRate / 30);
    EXPECT_EQ(meter.RateOf(kFillPid).mean, kRate - kRate / 3 - kRate / 30);
  }
}

TEST(PidRateMeter, ThePeakIsTheBusiestSecondAndTheMeanTheWhole) {
  Stream stream;
  // Second 1 carries the video in one packet in 2 instead of one in 6.
  stream.video = [](int64_t i) {
    const bool busy = i >= kMeterPacketsPerSecond && i < 2 * kMeterPacketsPerSecond;
    return busy ? i % 2 == 1 : i % 6 == 1;
  };
  const MeasuredRate rate = Measured(stream).RateOf(kVideoPid);
  EXPECT_EQ(rate.peak, kRate / 2);
  EXPECT_EQ(rate.mean, std::llround((250 + 750 + 250) * kBitsPerPacket / 3.0));  // video packets a second
}

// A PID with ten packets in every second peaks at ten, though the PCRs' stretches cross the
// seconds' edges and one of its packets sits in such a stretch just before each edge.
TEST(PidRateMeter, ThePeakCountsWholePacketsInTheSecondsTheyFallIn) {
  Stream stream;
  stream.pcrEvery = 40;  // the stretch [1480, 1520) holds the edge at 1500
  stream.video = [](int64_t i) { return i % 150 == 145; };
  const MeasuredRate rate = Measured(stream).RateOf(kVideoPid);
  EXPECT_EQ(rate.mean, 10 * kBitsPerPacket);
  EXPECT_EQ(rate.peak, 10 * kBitsPerPacket);
}

TEST(PidRateMeter, AGroupsPeakIsItsBusiestSecondTogether) {
  Stream stream;
  stream.video = [](int64_t i) {
    const bool busy = i >= kMeterPacketsPerSecond && i < 2 * kMeterPacketsPerSecond;
    return busy ? i % 2 == 1 : i % 6 == 1;
  };
  PidRateMeter meter;
  meter.FollowGroup(7, {kClockPid, kVideoPid});
  for (const DevicePacket& p : stream.Packets()) meter.Count(p);
  meter.Finish();
  const int64_t packets = meter.PacketsOf(kClockPid) + meter.PacketsOf(kVideoPid);
  EXPECT_EQ(meter.GroupRate(7, packets).peak, kRate / 2 + kRate / 30);
}

// Sent on its own, a burst must leave within the preview's longest wait (40 ms) of arriving: 145
// video packets in 100 ms each second need 145 packets in 140 ms, seven times their second's peak;
// the same packets spread evenly need less than their peak.
TEST(PidRateMeter, TheRateThatCarriesAPidFollowsItsBurstsNotItsSecondsMean) {
  Stream burst;
  burst.video = [](int64_t i) { return i % kMeterPacketsPerSecond >= 300 && i % kMeterPacketsPerSecond < 450; };
  for (const int64_t constantRate : {int64_t{0}, kRate}) {
    SCOPED_TRACE(constantRate);
    const MeasuredRate bursts = Measured(burst, constantRate).RateOf(kVideoPid);
    EXPECT_EQ(bursts.peak, 145 * kBitsPerPacket);
    EXPECT_NEAR(static_cast<double>(bursts.carried), 145 * kBitsPerPacket / 0.140, 1.0);
    const MeasuredRate even = Measured(Stream{}, constantRate).RateOf(kVideoPid);
    EXPECT_GT(even.carried, 0);
    EXPECT_LE(even.carried, even.peak);
  }
}

TEST(PidRateMeter, AJumpInTheClockIsBridgedAtTheRateFoundBefore) {
  const struct {
    const char* what;
    int64_t jump;
  } cases[] = {{"forwards by a minute", 60 * kPcrClockHz}, {"backwards", -20 * kPcrClockHz},
               // 20 ms of PCRs 0.1 ms apart: 338 Mbit/s, more than an input carries
               {"to a rate no input runs at", -30 * kMeterPacketTicks + 2'700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stream stream;
    stream.jumpAt = 1500;
    stream.jump = c.jump;
    const PidRateMeter meter = Measured(stream);
    EXPECT_EQ(meter.timedTicks(), 3 * kPcrClockHz);
    EXPECT_EQ(meter.RateOf(kVideoPid).mean, kRate / 3);
    EXPECT_EQ(meter.RateOf(kVideoPid).peak, kRate / 3);
  }
}

// Four PCR packets in a row, each 40 ms after the one before (a still picture at 25 frames a second
// sends one packet a frame): 37,600 bit/s, below any input's rate, yet the time the PCRs give.
TEST(PidRateMeter, AStretchSlowerThanAnInputRunsIsTimedAsItsPcrsSay) {
  constexpr int64_t kFrameTicks = kPcrClockHz / 25;
  std::vector<DevicePacket> packets = Stream{.packets = 1500}.Packets();
  const int64_t stillFrom = 1500 * kMeterPacketTicks + 1'000'000;
  for (int64_t frame = 0; frame < 4; ++frame)
    packets.push_back(PcrPacket(kClockPid, 0, stillFrom + frame * kFrameTicks));
  for (const DevicePacket& p : Stream{.packets = 1500}.Packets()) {
    const std::optional<int64_t> pcr = ReadPcr(p);
    packets.push_back(pcr ? PcrPacket(kClockPid, 0, stillFrom + 3 * kFrameTicks + kMeterPacketTicks + *pcr - 1'000'000)
                          : p);
  }
  const PidRateMeter meter = MeasuredPackets(packets);
  // 3004 packets at the stream's rate, and three frames less the packets they hold.
  EXPECT_EQ(meter.timedTicks(), 3004 * kMeterPacketTicks + 3 * (kFrameTicks - kMeterPacketTicks));
  EXPECT_EQ(meter.RateOf(kVideoPid).mean,
            std::llround(1000.0 * kBitsPerPacket * kPcrClockHz / static_cast<double>(meter.timedTicks())));
}

// The clock is the PID whose PCRs run through the capture, not the first one seen with a PCR.
TEST(PidRateMeter, APcrOnAnotherPidOrInADamagedPacketDoesNotTakeTheClock) {
  DevicePacket damaged = PcrPacket(kClockPid, 0, 5);
  damaged[1] |= 0x80;  // transport_error_indicator
  const struct {
    const char* what;
    DevicePacket packet;
  } cases[] = {{"a stray PCR on another PID", PcrPacket(kStrayPid, 0, 123'456'789)},
               {"a damaged packet", damaged}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stream stream;
    stream.firstPcrAt = 30;
    std::vector<DevicePacket> packets = stream.Packets();
    packets[3] = c.packet;
    packets[45] = c.packet;  // between two of the clock's PCRs
    const PidRateMeter meter = MeasuredPackets(packets);
    EXPECT_TRUE(meter.timed());
    EXPECT_EQ(meter.clockPid(), kClockPid);
    EXPECT_EQ(meter.timedTicks(), 3 * kPcrClockHz);
    EXPECT_EQ(meter.RateOf(kVideoPid).mean, kRate / 3);
  }
}

TEST(PidRateMeter, PacketsBeforeTheFirstPcrAreTimedByTheFirstRate) {
  Stream stream;
  stream.firstPcrAt = 300;
  const PidRateMeter meter = Measured(stream);
  EXPECT_EQ(meter.timedTicks(), 3 * kPcrClockHz);
  EXPECT_EQ(meter.RateOf(kVideoPid).mean, kRate / 3);
}

TEST(PidRateMeter, ThePartToReadEndsAtTheClockReadingThatReachesIt) {
  for (const int64_t constantRate : {int64_t{0}, kRate}) {
    SCOPED_TRACE(constantRate);
    const PidRateMeter meter = Measured(Stream{}, constantRate, kPcrClockHz);
    EXPECT_EQ(meter.timedTicks(), kPcrClockHz);
    EXPECT_EQ(meter.packets(), kMeterPacketsPerSecond);
    EXPECT_EQ(meter.RateOf(kVideoPid).mean, kRate / 3);
  }
}

TEST(PidRateMeter, WithoutTwoPcrsThereIsNoRate) {
  Stream stream;
  stream.firstPcrAt = 4470;  // one PCR only
  const PidRateMeter meter = Measured(stream);
  EXPECT_FALSE(meter.timed());
  EXPECT_EQ(meter.RateOf(kVideoPid).mean, 0);
  EXPECT_EQ(meter.packets(), 3 * kMeterPacketsPerSecond);
}

// Millions of packets on thousands of PIDs before the first two PCRs, which time them at the lowest
// rate an input runs at: days of stretch, spread over its seconds at once rather than one by one.
TEST(PidRateMeter, AStretchOfManySecondsOnManyPidsIsSpreadAtOnce) {
  constexpr int kPids = 8000;
  constexpr int64_t kPackets = 20'000'000;
  constexpr int64_t kTicksPerPacket = 1'000'000;  // 40 608 bit/s
  std::vector<DevicePacket> cycle;
  for (int pid = 0; pid < kPids; ++pid) cycle.push_back(TsPacket(pid, 0));
  PidRateMeter meter;
  for (int64_t i = 0; i < kPackets; ++i) meter.Count(cycle[static_cast<std::size_t>(i % kPids)]);
  meter.Count(PcrPacket(kPids, 0, 0));
  meter.Count(PcrPacket(kPids, 0, kTicksPerPacket));
  meter.Finish();
  EXPECT_TRUE(meter.timed());
  EXPECT_EQ(meter.timedTicks(), (kPackets + 2) * kTicksPerPacket);
  const MeasuredRate rate = meter.RateOf(7);
  EXPECT_EQ(rate.peak, rate.mean);
  EXPECT_EQ(meter.RateOf(kPids).mean, std::llround(2 * kBitsPerPacket * 27.0 / (kPackets + 2)));
}

TEST(PidRateMeter, AShortPartHasItsMeanForPeak) {
  Stream stream;
  stream.packets = 600;  // 0.4 s
  const MeasuredRate rate = Measured(stream).RateOf(kVideoPid);
  EXPECT_EQ(rate.mean, kRate / 3);
  EXPECT_EQ(rate.peak, rate.mean);
}

}  // namespace
