// qrmux onair reading a live stream: the fixture's output sent over loopback at its configuration's
// rate, seven packets a datagram as the device's IP output sends it, gives the findings a capture of
// the same packets gives; the network's share (datagrams lost, foreign datagrams) is told apart.
// And a live run always ends: by --duration in wall time, by Ctrl-C, or by a silent source.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <future>
#include <thread>

#include "JsonDocuments.h"
#include "OnAirFixture.h"
#include "QrmuxRun.h"
#include "RecordBuilders.h"
#include "UdpSender.h"
#include "config/MuxFile.h"
#include "config/Pacing.h"
#include "image/PsiSection.h"
#include "ts/TsFields.h"
#include "ts/UdpPacketSource.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Packets = std::vector<DevicePacket>;
using nlohmann::json;

constexpr std::size_t kPacketsPerDatagram = 7;
constexpr uint32_t kGroup = 0xEF4D0A02;  // 239.77.10.2
constexpr double kSentSeconds = 3.2;     // of the fixture: the damages at 1 s and 3 s included
constexpr const char* kDuration = "4.2";  // a second more than the stream is sent

SourceAddress Address(uint32_t address, uint16_t port) {
  SourceAddress at;
  at.address = address;
  at.port = port;
  if (address == kGroup) at.interface = kLoopback;
  return at;
}

// A port the kernel gives, released for qrmux to take.
uint16_t FreePort() { return UdpPacketSource(Address(kLoopback, 0), {.silence = 0ms}).localPort(); }

struct Sending {
  uint32_t address = kLoopback;
  bool rtp = false;
  int garbageEvery = 0;       // a datagram of no packets after every so many (0: none)
  int lose = -1;              // this datagram is lost on the way (not sent, its sequence number passed)
};

// `packets` to address:port in datagrams of seven, paced at `rate` from the first (a late datagram
// is sent at once, so the stream keeps its rate over time, as the device's does).
void SendPaced(const Packets& packets, int64_t rate, uint16_t port, const Sending& how) {
  const UdpSender socket;
  ASSERT_TRUE(socket.ok());
  const std::chrono::duration<double> period(static_cast<double>(kPacketsPerDatagram * kBitsPerPacket) / static_cast<double>(rate));
  const std::vector<uint8_t> garbage(1000, 0x5A);
  const std::span<const DevicePacket> all(packets);
  const auto start = Clock::now();
  uint16_t sequence = 0;
  for (std::size_t at = 0, datagram = 0; at < packets.size(); at += kPacketsPerDatagram, ++datagram) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(datagram)));
    const auto some = all.subspan(at, std::min(kPacketsPerDatagram, packets.size() - at));
    if (static_cast<int>(datagram) != how.lose) socket.Send(how.address, port, how.rtp ? RtpDatagram(sequence, some) : PlainDatagram(some));
    ++sequence;
    if (how.garbageEvery > 0 && datagram % static_cast<std::size_t>(how.garbageEvery) == 0) socket.Send(how.address, port, garbage);
  }
}

// The findings without their messages (which give times): codes, severities and subjects.
json Subjects(const json& document) {
  json findings = document.at("findings");
  for (json& f : findings) f.erase("message");
  return findings;
}

class OnAirLive : public QrmuxTest {
 protected:
  void SetUp() override {
    QrmuxTest::SetUp();
    cfg_ = FixtureConfig();
    ASSERT_TRUE(SaveMuxFile(Path("one.MUX"), *cfg_));
    rate_ = BitRateFromPacing(ActivePacing(*cfg_));
    packets_ = FixtureOutput(*cfg_);
    packets_.resize(FixtureSlotAt(kSentSeconds));
    port_ = FreePort();
  }

  std::string Source(uint32_t address) const { return Address(address, port_).ToString(); }

  // qrmux onair one.MUX SOURCE OPTIONS, `send` run once it listens on address:port_.
  RunResult RunLive(uint32_t address, const std::string& options, const std::function<void()>& send,
                    const std::string& limits = "") {
    const std::string source = Source(address);
    auto run = std::async(std::launch::async, [&] { return Qrmux("onair " + Path("one.MUX") + " " + source + " " + options, limits); });
    if (WaitListening(port_, 10s)) send();
    else ADD_FAILURE() << "qrmux never listened on " << source;
    return run.get();
  }

  // The document of a capture of `packets`.
  json FileRun(const Packets& packets) {
    WriteBytes(Path("sent.ts"), Flatten(packets));
    const RunResult r = Qrmux("onair " + Path("one.MUX") + " " + Path("sent.ts") + " --json");
    EXPECT_NE(r.exitCode, 2) << r.err;
    return JsonDocuments(r.out).at(0);
  }

  // Sends `packets` as `how` says and expects the live run's findings and rates to be those of the
  // capture `asCaptured` (`packets` by default); `live` its document.
  void ExpectAsTheFile(const Packets& packets, const Sending& how, json& live, const Packets* asCaptured = nullptr) {
    const json file = FileRun(asCaptured ? *asCaptured : packets);
    const RunResult r = RunLive(how.address, std::string("--duration ") + kDuration + " --json",
                                [&] { SendPaced(packets, rate_, port_, how); });
    if (how.address == kGroup && r.err.find("no packets from") != std::string::npos)
      GTEST_SKIP() << "no multicast came back through loopback on this machine: " << r.err;
    EXPECT_EQ(r.exitCode, file.at("errors") == 0 ? 0 : 1) << r.out << r.err;
    const auto documents = JsonDocuments(r.out);
    ASSERT_EQ(documents.size(), 1u) << r.out << r.err;
    live = documents[0];
    EXPECT_EQ(Subjects(live), Subjects(file)) << r.out;
    const int64_t lost = how.lose >= 0 ? static_cast<int64_t>(kPacketsPerDatagram) : 0;
    EXPECT_EQ(live.at("packets"), file.at("packets").get<int64_t>() - lost) << "every packet sent was checked";
    EXPECT_EQ(live.at("skipped_bytes"), 0);
    EXPECT_NEAR(live.at("seconds").get<double>(), kSentSeconds, 0.5);
    EXPECT_NEAR(live.at("measured_rate").get<double>(), file.at("measured_rate").get<double>(), file.at("rate_tolerance").get<double>());
    EXPECT_EQ(live.at("pids").size(), file.at("pids").size());
    for (std::size_t i = 0; i < std::min(live.at("pids").size(), file.at("pids").size()); ++i)
      EXPECT_NEAR(live["pids"][i].at("bit_rate").get<double>(), file["pids"][i].at("bit_rate").get<double>(),
                  file["pids"][i].at("bit_rate").get<double>() * 0.01);
  }

  std::unique_ptr<MuxConfig> cfg_;
  int64_t rate_ = 0;
  Packets packets_;
  uint16_t port_ = 0;
};

TEST_F(OnAirLive, BarePacketsWithForeignDatagramsAmongThemGiveTheFilesFindings) {
  json live;
  ExpectAsTheFile(packets_, {.garbageEvery = 200}, live);
  const int64_t garbage = (static_cast<int64_t>(packets_.size() + kPacketsPerDatagram - 1) / kPacketsPerDatagram + 199) / 200;
  EXPECT_EQ(live.at("network").at("foreign_datagrams"), garbage) << live.dump(1);
  EXPECT_EQ(live.at("network").at("kind"), "udp");
  EXPECT_EQ(live.at("network").at("lost_datagrams"), nullptr) << "bare packets carry no sequence numbers";
}

// A datagram the network lost: its packets' slots stay in the stream, so the device's PCRs after it
// are judged where they were sent; what the loss did shows as it would in a capture where those
// packets were null packets (the audio's continuity).
TEST_F(OnAirLive, RtpWithALostDatagramGivesTheFindingsOfItsPacketsNulledAndTellsTheLoss) {
  std::size_t lost = FixtureSlotAt(1.5) / kPacketsPerDatagram;
  const auto carriesAudio = [&](std::size_t datagram) {
    for (std::size_t i = datagram * kPacketsPerDatagram; i < (datagram + 1) * kPacketsPerDatagram; ++i)
      if (TsPid(packets_[i]) == kFixtureAudioPid) return true;
    return false;
  };
  while (!carriesAudio(lost)) ++lost;
  Packets nulled = packets_;
  for (std::size_t i = lost * kPacketsPerDatagram; i < (lost + 1) * kPacketsPerDatagram; ++i) SetTsPid(nulled[i], kNullPid);
  json live;
  ExpectAsTheFile(packets_, {.rtp = true, .lose = static_cast<int>(lost)}, live, &nulled);
  EXPECT_EQ(live.at("network").at("lost_datagrams"), 1) << live.dump(1);
  EXPECT_EQ(live.at("network").at("dropped_datagrams"), 0);
  for (const json& f : live.value("findings", json::array())) EXPECT_EQ(f.at("code"), "continuity-count") << f;
}

TEST_F(OnAirLive, ADamagedStreamGivesTheFilesFindings) {
  Packets damaged = packets_;
  LeakPid0x300(damaged);
  JumpAudioContinuity(damaged);
  json live;
  ExpectAsTheFile(damaged, {}, live);
  std::set<std::string> codes;
  for (const json& f : live.value("findings", json::array())) codes.insert(f.at("code").get<std::string>());
  EXPECT_EQ(codes, (std::set<std::string>{"pid-leak", "continuity-count"})) << live.dump(1);
}

TEST_F(OnAirLive, AMulticastGroupOnLoopbackGivesTheFilesFindings) {
  {
    const UdpPacketSource probe(Address(kGroup, port_), {.silence = 0ms});
    if (!probe.error().empty()) GTEST_SKIP() << "this machine refuses multicast on loopback: " << probe.error();
  }
  json live;
  ExpectAsTheFile(packets_, {.address = kGroup}, live);
}

// Ctrl-C during a live run with --every 1: the reports so far, then the summary; the exit is its.
TEST_F(OnAirLive, CtrlCAndEveryReportDuringALiveRun) {
  const RunResult r = RunLive(kLoopback, "--every 1 --json", [&] { SendPaced(packets_, rate_, port_, {}); },
                              "timeout --preserve-status -s INT 2.6");
  const auto documents = JsonDocuments(r.out);
  ASSERT_GE(documents.size(), 2u) << r.out << r.err;
  for (std::size_t i = 0; i + 1 < documents.size(); ++i) EXPECT_EQ(documents[i].at("interim"), true);
  const json& summary = documents.back();
  EXPECT_EQ(summary.at("interim"), false);
  EXPECT_LT(summary.at("seconds").get<double>(), kSentSeconds - 0.2) << "Ctrl-C ended it before the stream did";
  EXPECT_EQ(r.exitCode, summary.at("errors") == 0 ? 0 : 1) << r.err;
}

// A live run ends whatever the sender does: --duration in wall time when the stream stops halfway,
// and a message and exit 2 when nothing comes at all, in 5 s or at Ctrl-C. (It waits out those 5 s
// of silence, so it takes about 9 s.)
TEST_F(OnAirLive, ALiveRunEndsWhenTheStreamStopsOrNeverComes) {
  const Packets half(packets_.begin(), packets_.begin() + static_cast<std::ptrdiff_t>(FixtureSlotAt(1)));
  auto start = Clock::now();
  RunResult r = RunLive(kLoopback, "--duration 2.5", [&] { SendPaced(half, rate_, port_, {}); });
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GT(took, 2.4);
  EXPECT_LT(took, 4.8) << "--duration ends it before the silence limit (5 s)";
  double seconds = 0;
  long long packets = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), ("On air " + Source(kLoopback) + ": %lf s, %lld packets").c_str(), &seconds, &packets), 2) << r.out;
  EXPECT_NEAR(seconds, 1.0, 0.3);
  const std::size_t datagrams = (half.size() + kPacketsPerDatagram - 1) / kPacketsPerDatagram;
  EXPECT_NE(r.out.find("\nNetwork: " + std::to_string(datagrams) + " datagrams (bare packets: no sequence numbers, so losses on "
                       "the way show only as the stream's errors), 0 dropped by this machine, 0 not of the stream.\n"),
            std::string::npos) << r.out;
  EXPECT_NE(r.exitCode, 2) << r.err;

  start = Clock::now();
  r = RunLive(kLoopback, "--duration 30", [] {});
  took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "qrmux onair: no packets from " + Source(kLoopback) + " for 5 s.\n");
  EXPECT_EQ(r.out, "");
  EXPECT_LT(took, 12);
  r = Qrmux("onair " + Path("one.MUX") + " " + Source(kLoopback), "timeout --preserve-status -s INT 1");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "qrmux onair: no packets from " + Source(kLoopback) + " before the run was stopped.\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
