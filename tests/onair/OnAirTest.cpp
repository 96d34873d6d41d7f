// The on-air check over one fixture, the preview's output of a configuration: whole it passes
// clean; each damage a device or a line could do to it gives exactly its one finding.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "OnAirFixture.h"
#include "config/Pacing.h"
#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "onair/OnAirCheck.h"
#include "ts/PacketClock.h"
#include "ts/TsFields.h"

namespace {

using Packets = std::vector<DevicePacket>;

OnAirReport Checked(const MuxConfig& cfg, const Packets& packets) {
  OnAirCheck check(cfg);
  for (const DevicePacket& p : packets) check.Push(p, std::nullopt, 0);
  check.Finish();
  return check.Report();
}

std::string Listed(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) text += std::string(f.code) + ": " + f.message + "\n";
  return text;
}

// The packets pushed in runs of `runPackets` in a row, as a capture's source hands them out.
OnAirReport CheckedInRuns(const MuxConfig& cfg, const Packets& packets, std::size_t runPackets) {
  OnAirCheck check(cfg);
  for (std::size_t at = 0; at < packets.size(); at += runPackets) {
    const std::size_t count = std::min(runPackets, packets.size() - at);
    check.Push({packets[at].data(), count * kPacketSize}, std::nullopt, 0);
  }
  check.Finish();
  return check.Report();
}

// All a report says, to compare two.
std::string Whole(const OnAirReport& report) {
  std::string text = Listed(report.findings);
  for (const std::string& match : report.matches) text += match + "\n";
  for (const IndicatorTally& t : report.indicators)
    text += std::to_string(t.count) + " " + std::to_string(t.firstTicks) + "-" + std::to_string(t.lastTicks) + "\n";
  for (const PidOnAir& pid : report.pids) text += std::to_string(pid.pid) + " " + pid.what + " " + std::to_string(pid.packets) + "\n";
  return text + std::to_string(report.packets) + " packets, " + std::to_string(report.ticks) + " ticks, worst PCR " +
         std::to_string(report.worstPcrOffsetNs) + " ns";
}

void ToNull(DevicePacket& p) { SetTsPid(p, kNullPid); }

// Every packet of `pid` from `first` on, renumbered so their counters run on from the one before.
void Renumber(Packets& packets, int pid) {
  int counter = -1;
  for (DevicePacket& p : packets)
    if (TsPid(p) == pid) SetContinuity(p, counter = (counter + 1) & 0x0F);
}

struct DamageCase {
  const char* name;
  std::function<void(Packets&, const MuxConfig&)> damage;
  std::string_view code;  // the one finding expected
  std::optional<int> pid;
  std::string inMessage;  // what its message says
};

const DamageCase kDamages[] = {
    {"a configured PID removed",
     [](Packets& packets, const MuxConfig&) {
       for (DevicePacket& p : packets)
         if (TsPid(p) == kFixtureAudioPid) ToNull(p);
     },
     "pid-silent", kFixtureAudioPid, "program 1 \"One\" audio 1 (PID 514): no packets on air"},
    {"a PMT whose stream PID differs",
     [](Packets& packets, const MuxConfig& cfg) {
       MuxConfig other = cfg;
       other.A.Programs[0].Audio[0].PidOut = kFixtureAudioPid + 1;
       DevicePacket pmt{};
       for (const DevicePacket& p : BuildTableStream(other, 0, 1))
         if (TsPid(p) == kFixturePmtPid) pmt = p;
       for (DevicePacket& p : packets)
         if (TsPid(p) == kFixturePmtPid) std::copy(pmt.begin() + kTsHeaderSize, pmt.end(), p.begin() + kTsHeaderSize);
     },
     "table-differs", kFixturePmtPid, "stream 2 (PID 514) PID: on air 515, configured 514"},
    {"a continuity jump", [](Packets& packets, const MuxConfig&) { JumpAudioContinuity(packets); },
     "continuity-count", kFixtureAudioPid, "1.4 Continuity_count_error 1 time"},
    // The packet after it on its PID shows the gap it leaves: no second finding for one fault.
    {"a packet with a transport error",
     [](Packets& packets, const MuxConfig&) {
       for (std::size_t i = FixtureSlotAt(3);; ++i)
         if (TsPid(packets[i]) == kFixtureAudioPid) {
           packets[i][1] |= 0x80;
           break;
         }
     },
     "transport", kFixtureAudioPid, "2.1 Transport_error 1 time"},
    {"a PCR moved by 2 us",
     [](Packets& packets, const MuxConfig&) {
       for (std::size_t i = FixtureSlotAt(3);; ++i)
         if (const auto pcr = ReadPcr(packets[i])) {
           WritePcr(packets[i], *pcr + 54);
           break;
         }
     },
     "pcr-accuracy", kFixtureVideoPid, "2.4 PCR_accuracy_error 1 time"},
    {"a PAT gap of 1 s",
     [](Packets& packets, const MuxConfig&) {
       for (std::size_t i = FixtureSlotAt(2); i < FixtureSlotAt(3); ++i)
         if (TsPid(packets[i]) == kPatPid) ToNull(packets[i]);
       Renumber(packets, kPatPid);
     },
     "pat", kPatPid, "1.3 PAT_error 1 time"},
    {"a section with a bad CRC",
     [](Packets& packets, const MuxConfig&) {
       for (std::size_t i = FixtureSlotAt(3);; ++i)
         if (TsPid(packets[i]) == kSdtPid) {
           packets[i][SectionCrcOffset(packets[i]) + kCrcSize - 1] ^= 0x01;
           break;
         }
     },
     "crc", kSdtPid, "2.2 CRC_error 1 time"},
    {"a leaked PID", [](Packets& packets, const MuxConfig&) { LeakPid0x300(packets); },
     "pid-leak", 0x300, "PID 768: on air at"},
};

TEST(OnAirCheck, ThePreviewOfTheConfigurationPassesClean) {
  const auto cfg = FixtureConfig();
  const OnAirReport report = Checked(*cfg, FixtureOutput(*cfg));
  EXPECT_EQ(Listed(report.findings), "");
  EXPECT_TRUE(report.Clean());
  for (const IndicatorTally& tally : report.indicators) EXPECT_EQ(tally.count, 0);
  ASSERT_TRUE(report.measuredRate);
  EXPECT_NEAR(*report.measuredRate, static_cast<double>(report.configuredRate), report.rateTolerance);
  EXPECT_GT(report.Seconds(), 5.5);
}

TEST(OnAirCheck, EachDamageGivesExactlyItsFinding) {
  const auto cfg = FixtureConfig();
  const Packets whole = FixtureOutput(*cfg);
  for (const DamageCase& c : kDamages) {
    SCOPED_TRACE(c.name);
    Packets damaged = whole;
    c.damage(damaged, *cfg);
    const OnAirReport report = Checked(*cfg, damaged);
    ASSERT_EQ(report.findings.size(), 1u) << Listed(report.findings);
    const Finding& f = report.findings[0];
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.severity, Severity::Error);
    EXPECT_EQ(f.pid, c.pid);
    EXPECT_NE(f.message.find(c.inMessage), std::string::npos) << f.message;
  }
}

// A capture is pushed a run of packets at a time: every run length gives the report packets pushed
// one by one give, damaged or not.
TEST(OnAirCheck, PacketsPushedInRunsAreCheckedAsOneByOne) {
  const auto cfg = FixtureConfig();
  const Packets whole = FixtureOutput(*cfg);
  for (const DamageCase& c : kDamages) {
    SCOPED_TRACE(c.name);
    Packets damaged = whole;
    c.damage(damaged, *cfg);
    const std::string oneByOne = Whole(Checked(*cfg, damaged));
    for (const std::size_t runPackets : {std::size_t{2}, std::size_t{7}, std::size_t{512}, damaged.size()})
      EXPECT_EQ(Whole(CheckedInRuns(*cfg, damaged, runPackets)), oneByOne) << runPackets << " packets a run";
  }
}

// A live stream that arrived late: from 2 s on every packet comes 800 ms after its place in the
// stream (a receiver that was busy, then read what its kernel kept). The device sent nothing wrong,
// and the gaps it controls are judged on the stream's own clock, so nothing fires; a PAT gap the
// device did make still fires, told at the time it arrived.
TEST(OnAirCheck, ALiveStreamThatArrivedLateIsJudgedOnItsOwnClock) {
  const auto cfg = FixtureConfig();
  const auto checkedArrivingLate = [&cfg](const Packets& packets) {
    OnAirCheck check(*cfg);
    PacketClock sent(BitRateFromPacing(ActivePacing(*cfg)));
    for (std::size_t i = 0; i < packets.size(); ++i, sent.Advance())
      check.Push(packets[i], sent.now() + (i >= FixtureSlotAt(2) ? kPcrClockHz * 8 / 10 : 0), 0);
    check.Finish();
    return check.Report();
  };
  Packets packets = FixtureOutput(*cfg);
  packets.resize(FixtureSlotAt(4));
  const OnAirReport late = checkedArrivingLate(packets);
  EXPECT_EQ(Listed(late.findings), "");
  for (const IndicatorTally& tally : late.indicators) EXPECT_EQ(tally.count, 0);

  const auto patGap = std::find_if(std::begin(kDamages), std::end(kDamages), [](const DamageCase& c) { return c.code == "pat"; });
  patGap->damage(packets, *cfg);
  const OnAirReport damaged = checkedArrivingLate(packets);
  ASSERT_EQ(damaged.findings.size(), 1u) << Listed(damaged.findings);
  EXPECT_EQ(damaged.findings[0].code, "pat");
  const IndicatorTally& pat = damaged.indicators[static_cast<int>(Indicator::Pat)];
  EXPECT_EQ(pat.count, 1);
  EXPECT_GT(pat.firstTicks, kPcrClockHz * 38 / 10) << "the PAT after the gap came at 3 s in the stream, 3.8 s on arrival";
}

// The device sending at another rate than its configuration's: the PCRs tell, and nothing else
// moves, since PCR accuracy is judged on the line through the PCRs themselves.
TEST(OnAirCheck, AnOutputAtAnotherRateIsItsOnlyFinding) {
  const auto cfg = FixtureConfig();
  const auto faster = FixtureConfig(kFixtureRate * 11 / 10);
  const OnAirReport report = Checked(*cfg, FixtureOutput(*faster));
  ASSERT_EQ(report.findings.size(), 1u) << Listed(report.findings);
  EXPECT_EQ(report.findings[0].code, "output-rate");
  ASSERT_TRUE(report.measuredRate);
  EXPECT_NEAR(*report.measuredRate, static_cast<double>(BitRateFromPacing(ActivePacing(*faster))), 1.0);
}

}  // namespace
