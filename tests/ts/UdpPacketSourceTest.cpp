#include "ts/UdpPacketSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

#include "CaptureBuilders.h"
#include "FileTestSupport.h"
#include "UdpSender.h"
#include "ts/OpenPacketSource.h"

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every wait in these tests is bounded this generously: a loaded machine is slow, never this slow.
constexpr auto kPrompt = 5s;

std::vector<DevicePacket> Packets(int first, int count) {
  std::vector<DevicePacket> packets;
  // The PID carries the packet's number; the second argument is kept below 16.
  for (int i = first; i < first + count; ++i) packets.push_back(TsPacket(0x100 + i, i & 0x0F));
  return packets;
}

// A source on a port of the kernel's choice on the loopback address, and a sender to it.
SourceAddress Unicast(uint32_t address, uint16_t port) {
  SourceAddress unicast;
  unicast.address = address;
  unicast.port = port;
  return unicast;
}
SourceAddress Loopback() { return Unicast(kLoopback, 0); }

// A silence limit of zero reports no silence, as the second half of
// ATimeLimitWithoutAnyPacketIsSilence shows.
LiveSourceOptions Patient() { return {.silence = 0ms}; }

// The PIDs of the next `count` packets (each test packet's PID tells which one it is).
std::vector<int> NextPids(PacketSource& source, int count) {
  std::vector<int> pids;
  for (int i = 0; i < count; ++i) {
    const auto packet = source.Next();
    // An ended source returns an empty packet, so fewer than count PIDs can come back.
    if (packet.empty()) break;
    // The PID is the low five bits of byte 1 followed by byte 2, thirteen bits in all.
    pids.push_back((packet[1] & 0x1F) << 8 | packet[2]);
  }
  return pids;
}

std::vector<int> Pids(int first, int count) {
  std::vector<int> pids;
  for (int i = first; i < first + count; ++i) pids.push_back(0x100 + i);
  return pids;
}

TEST(UdpPacketSourceTest, HandsOutBarePacketsInOrderWithArrivalTimes) {
  UdpPacketSource source(Loopback(), {.duration = 20s});
  ASSERT_EQ(source.error(), "");
  const UdpSender sender;
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(0, 7))));
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(7, 1))));
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(8, 7))));

  std::vector<int64_t> arrivals;
  std::vector<int> pids;
  for (int i = 0; i < 15; ++i) {
    // at(0) throws if the source ends before all 15 packets have arrived.
    pids.push_back(NextPids(source, 1).at(0));
    arrivals.push_back(source.arrival().value());
  }
  EXPECT_EQ(pids, Pids(0, 15));
  // The first packet's arrival is zero and later arrivals never go down.
  EXPECT_EQ(arrivals.front(), 0);
  EXPECT_TRUE(std::is_sorted(arrivals.begin(), arrivals.end()));
  EXPECT_LT(arrivals.back(), int64_t{27'000'000} * 5);  // sent together, so well inside seconds
  EXPECT_EQ(source.kind(), DatagramKind::kPlain);
  // Three datagrams of 7, 1 and 7 packets make 15 packets.
  EXPECT_EQ(source.counts().datagrams, 3);
  EXPECT_EQ(source.counts().packets, 15);
  EXPECT_EQ(source.error(), "");
}

TEST(UdpPacketSourceTest, ReadsRtpAndCountsTheDatagramsLostOnTheWay) {
  UdpPacketSource source(Loopback(), Patient());
  const UdpSender sender;
  // Each datagram's packets start at its sequence number's low byte, so 65534 and 65535 carry PIDs
  // from 0x1FE on, and the datagram numbered 2 holds PIDs 0x102 to 0x108.
  for (const int sequence : {65534, 65535, 2, 3})  // 0 and 1 lost
    ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), RtpDatagram(static_cast<uint16_t>(sequence), Packets(sequence & 0xFF, 7), {.csrcs = 1, .padding = 3})));
  const auto pids = NextPids(source, 28);
  ASSERT_EQ(pids.size(), 28u);
  // Indices 14 to 20 are the third datagram's seven packets, the first read after the gap of two.
  EXPECT_EQ(std::vector<int>(pids.begin() + 14, pids.begin() + 21), Pids(2, 7));
  EXPECT_EQ(source.kind(), DatagramKind::kRtp);
  EXPECT_EQ(source.counts().lostDatagrams, 2);
  EXPECT_EQ(source.counts().foreignDatagrams, 0);
}

TEST(UdpPacketSourceTest, CountsTheDatagramsDroppedHereApartFromTheNetworksLosses) {
  UdpPacketSource source(Loopback(), {.duration = 3s, .silence = 0ms, .receiveBufferBytes = 1});  // the kernel's least
  const UdpSender sender;
  constexpr int kBurst = 100;  // far more than the least buffer holds, sent before anything is read
  for (int sequence = 0; sequence < kBurst; ++sequence)
    ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), RtpDatagram(static_cast<uint16_t>(sequence), Packets(0, 7))));
  // The receive buffer overflows before anything is read; only a datagram numbered after the
  // burst, sent once reading has begun, shows a gap that the source can count.
  std::thread late([&, port = source.localPort()] {  // the datagram that tells the drops, once the buffer is read
    std::this_thread::sleep_for(500ms);
    sender.Send(kLoopback, port, RtpDatagram(kBurst, Packets(0, 7)));
  });
  // Reads until the 3 s duration ends the source.
  while (!source.Next().empty()) {
  }
  late.join();
  const UdpCounts counts = source.counts();
  EXPECT_GT(counts.droppedDatagrams, 0);
  // The 100 of the burst plus the late one make 101, each either read or dropped.
  EXPECT_EQ(counts.datagrams + counts.droppedDatagrams, kBurst + 1);
  // On loopback every gap in the sequence numbers comes from drops at the receiving socket.
  EXPECT_EQ(counts.lostDatagrams, counts.droppedDatagrams);  // the network lost none of them
}

TEST(UdpPacketSourceTest, PassesOverDatagramsThatCarryNoPacketsOfTheStream) {
  UdpPacketSource source(Loopback(), Patient());
  const UdpSender sender;
  const std::vector<uint8_t> garbage{'G', 'E', 'T', ' ', '/'};
  const std::vector<uint8_t> large(4000, 0x47);  // cut by the receive buffer
  const auto cut = std::vector<uint8_t>(1000, 0x47);
  // Five datagrams are foreign: the text, the RTP datagram after the stream proved bare, the 4000
  // bytes, the 1000 bytes and the empty one. All seven count as datagrams.
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), garbage));  // before the stream's kind is known
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(0, 2))));
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), RtpDatagram(1, Packets(2, 7))));  // not the stream's kind
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), large));
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), cut));
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), {}));
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(9, 3))));

  // Only the two bare datagrams yield packets: PIDs 0x100 and 0x101, then 0x109 to 0x10B.
  EXPECT_EQ(NextPids(source, 5), (std::vector<int>{0x100, 0x101, 0x109, 0x10A, 0x10B}));
  EXPECT_EQ(source.counts().datagrams, 7);
  EXPECT_EQ(source.counts().foreignDatagrams, 5);
  // The empty datagram adds nothing, and the 4000-byte datagram is counted at its full length.
  EXPECT_EQ(source.skippedBytes(), static_cast<int64_t>(garbage.size() + RtpDatagram(1, Packets(2, 7)).size() + large.size() + cut.size()));
}

// Two senders to one port: the first one whose datagram carries packets is the stream; the other's
// datagrams are foreign, named, and leave the stream and its sequence numbers as they were.
TEST(UdpPacketSourceTest, FollowsTheFirstSenderAndNamesAnother) {
  UdpPacketSource bare(Loopback(), Patient());
  const UdpSender first;
  // A sender bound to a second loopback address, so its datagrams arrive from another address.
  const UdpSender second(0x7F000002);  // 127.0.0.2
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(first.Send(kLoopback, bare.localPort(), PlainDatagram(Packets(0, 7))));
  ASSERT_TRUE(second.Send(kLoopback, bare.localPort(), PlainDatagram(Packets(7, 7))));
  ASSERT_TRUE(first.Send(kLoopback, bare.localPort(), PlainDatagram(Packets(14, 7))));
  std::vector<int> followed = Pids(0, 7);
  for (const int pid : Pids(14, 7)) followed.push_back(pid);
  // The second sender's packets 7 to 13 are never handed out.
  EXPECT_EQ(NextPids(bare, 14), followed);
  EXPECT_EQ(bare.counts().foreignDatagrams, 1);
  EXPECT_EQ(bare.counts().otherSenderDatagrams, 1);
  EXPECT_EQ(bare.counts().otherSender.substr(0, 10), "127.0.0.2:") << bare.counts().otherSender;

  // RTP from one address and port, two synchronisation sources: the second is another sender.
  UdpPacketSource rtp(Loopback(), Patient());
  // The datagram numbered 500 comes from another SSRC, so it neither opens a gap nor comes late in
  // the sequence 1, 2, 3 of the first SSRC.
  for (const auto& [sequence, ssrc, firstPacket] : {std::tuple{1, 0xA1u, 0}, {500, 0xB2u, 7}, {2, 0xA1u, 14}, {3, 0xA1u, 21}})
    ASSERT_TRUE(first.Send(kLoopback, rtp.localPort(), RtpDatagram(static_cast<uint16_t>(sequence), Packets(firstPacket, 7), {.ssrc = ssrc})));
  followed = Pids(0, 7);
  // The third and fourth datagrams hold packets 14 to 27.
  for (const int pid : Pids(14, 14)) followed.push_back(pid);
  EXPECT_EQ(NextPids(rtp, 21), followed);
  const UdpCounts counts = rtp.counts();
  EXPECT_EQ(counts.foreignDatagrams, 1);
  EXPECT_EQ(counts.lostDatagrams, 0);
  EXPECT_EQ(counts.lateDatagrams, 0);
  EXPECT_EQ(counts.otherSenderDatagrams, 1);
  EXPECT_NE(counts.otherSender.find(" SSRC 0x000000B2"), std::string::npos) << counts.otherSender;
}

// Two readers of one unicast port would each get some of its datagrams: the second is refused.
TEST(UdpPacketSourceTest, RefusesAUnicastPortAnotherProgramReads) {
  UdpPacketSource reading(Loopback(), Patient());
  ASSERT_EQ(reading.error(), "");
  // Both the loopback address and the wildcard address 0 on the port already bound must be refused
  // with the same message.
  for (const uint32_t address : {kLoopback, 0u}) {
    UdpPacketSource second(Unicast(address, reading.localPort()), {.duration = 100ms, .silence = 0ms});
    EXPECT_EQ(second.error(), Unicast(address, reading.localPort()).ToString() + " is being read by another program");
    EXPECT_TRUE(second.Next().empty());
  }
}

TEST(UdpPacketSourceTest, StopFromAnotherThreadEndsAWaitingRead) {
  UdpPacketSource source(Loopback(), Patient());
  std::thread stopper([&] {
    std::this_thread::sleep_for(200ms);
    // Stop is called while the main thread is blocked in Next with no datagram coming.
    source.Stop();
  });
  const auto start = Clock::now();
  // Ending through Stop leaves no error.
  EXPECT_TRUE(source.Next().empty());
  EXPECT_LT(Clock::now() - start, kPrompt);
  EXPECT_EQ(source.error(), "");
  stopper.join();
}

TEST(UdpPacketSourceTest, TheCallersStopEventEndsTheSourceEvenWhilePacketsFlow) {
  WakeEvent stop;
  UdpPacketSource source(Loopback(), {.silence = 0ms, .stop = &stop});
  std::atomic<bool> sending = true;
  std::thread sender([&, port = source.localPort()] {
    const UdpSender socket;
    for (int sent = 0; sending; ++sent) {
      socket.Send(kLoopback, port, PlainDatagram(Packets(0, 7)));
      // A short sleep every 16 datagrams keeps the sender from flooding the socket.
      if (sent % 16 == 0) std::this_thread::sleep_for(1ms);
    }
  });
  ASSERT_FALSE(source.Next().empty());
  stop.Signal();
  const auto start = Clock::now();
  int64_t after = 0;
  while (!source.Next().empty() && Clock::now() - start < kPrompt) ++after;
  EXPECT_LT(Clock::now() - start, kPrompt);
  EXPECT_EQ(source.error(), "");
  sending = false;
  sender.join();
}

TEST(UdpPacketSourceTest, EndsWithoutErrorWhenItsTimeIsUp) {
  const auto start = Clock::now();
  // With one packet received, reaching the duration is a normal end even though the silence limit
  // was never reached.
  UdpPacketSource source(Loopback(), {.duration = 300ms, .silence = 10s});
  const UdpSender sender;
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(0, 1))));
  EXPECT_FALSE(source.Next().empty());
  EXPECT_TRUE(source.Next().empty());
  EXPECT_GE(Clock::now() - start, 300ms);
  EXPECT_LT(Clock::now() - start, kPrompt);
  EXPECT_EQ(source.error(), "");
}

TEST(UdpPacketSourceTest, ATimeLimitWithoutAnyPacketIsSilence) {
  UdpPacketSource watched(Loopback(), {.duration = 300ms, .silence = 10s});
  EXPECT_TRUE(watched.Next().empty());
  // The message names the 0.3 s duration, since the 10 s silence limit was never reached.
  EXPECT_EQ(watched.error(), "no packets from udp://127.0.0.1:" + std::to_string(watched.localPort()) + " for 0.3 s");

  UdpPacketSource patient(Loopback(), {.duration = 300ms, .silence = 0ms});
  EXPECT_TRUE(patient.Next().empty());
  EXPECT_EQ(patient.error(), "");
}

TEST(UdpPacketSourceTest, ReportsSilenceRatherThanWaitingForever) {
  UdpPacketSource source(Loopback(), {.silence = 300ms});
  const UdpSender sender;
  ASSERT_TRUE(sender.Send(kLoopback, source.localPort(), PlainDatagram(Packets(0, 1))));
  EXPECT_FALSE(source.Next().empty());
  const auto start = Clock::now();
  EXPECT_TRUE(source.Next().empty());
  EXPECT_LT(Clock::now() - start, kPrompt);
  EXPECT_EQ(source.error(), "no packets from udp://127.0.0.1:" + std::to_string(source.localPort()) + " for 0.3 s");
  // Next keeps returning empty after a silence error.
  EXPECT_TRUE(source.Next().empty());  // and stays ended
}

TEST(UdpPacketSourceTest, ReportsSilenceWhileOnlyGarbageArrives) {
  UdpPacketSource source(Loopback(), {.silence = 300ms});
  std::atomic<bool> sending = true;
  std::thread sender([&, port = source.localPort()] {
    const UdpSender socket;
    const std::vector<uint8_t> garbage(1316, 0x00);
    while (sending) {
      socket.Send(kLoopback, port, garbage);
      std::this_thread::sleep_for(1ms);
    }
  });
  const auto start = Clock::now();
  EXPECT_TRUE(source.Next().empty());
  EXPECT_LT(Clock::now() - start, kPrompt);
  // Datagrams with no packets do not reset the silence clock, and the message counts them.
  EXPECT_NE(source.error().find("for 0.3 s ("), std::string::npos) << source.error();
  EXPECT_NE(source.error().find("datagrams that carried no transport-stream packets"), std::string::npos) << source.error();
  sending = false;
  sender.join();
}

TEST(UdpPacketSourceTest, SaysWhyItCannotListen) {
  // Binding to an address the machine does not have fails in the constructor, and the system's
  // error text is kept in the message.
  UdpPacketSource source(Unicast(0x0A000001, 5000), Patient());  // 10.0.0.1, not this machine's
  EXPECT_NE(source.error().find("udp://10.0.0.1:5000: cannot listen there: Cannot assign requested address"), std::string::npos) << source.error();
  EXPECT_TRUE(source.Next().empty());
}

TEST(UdpPacketSourceTest, ReportsTheReceiveBufferTheKernelGranted) {
  // Linux keeps at most half of INT_MAX, even for root: this is never granted whole.
  constexpr int kBeyondAnyLimit = std::numeric_limits<int>::max();
  UdpPacketSource source(Loopback(), {.receiveBufferBytes = kBeyondAnyLimit});
  EXPECT_GT(source.receiveBufferBytes(), 0);
  EXPECT_LT(source.receiveBufferBytes(), kBeyondAnyLimit);
  // When the kernel grants less than asked, the note names the setting that would raise the limit.
  EXPECT_NE(source.receiveBufferNote().find("sysctl -w net.core.rmem_max=2147483647"), std::string::npos) << source.receiveBufferNote();
}

// Multicast comes back through the loopback interface when the machine lets it; a machine that
// refuses it (no multicast on lo, a sandbox) skips these.
class UdpMulticastTest : public testing::Test {
 protected:
  // An administratively scoped group address, received on the loopback interface.
  static constexpr uint32_t kGroup = 0xEF4D0A01;  // 239.77.10.1
  // A free port: the kernel's choice for a unicast socket, then released.
  static uint16_t FreePort() { return UdpPacketSource(Loopback(), Patient()).localPort(); }
  static SourceAddress Group(uint16_t port, std::optional<uint32_t> source = {}) {
    // A set source makes the join source-specific, so only that sender is heard.
    return {.address = kGroup, .port = port, .source = source, .interface = kLoopback};
  }
};

TEST_F(UdpMulticastTest, JoinsTheGroupAndHearsOnlyTheChosenSender) {
  const uint16_t port = FreePort();
  // Both sources share one port; any has no source, while chosen takes only kLoopback.
  UdpPacketSource any(Group(port), {.duration = 2s, .silence = 0ms});
  UdpPacketSource chosen(Group(port, kLoopback), {.duration = 2s, .silence = 0ms});
  if (!any.error().empty()) GTEST_SKIP() << "this machine refuses multicast on loopback: " << any.error();
  ASSERT_EQ(chosen.error(), "");
  const UdpSender other(0x7F000002);  // 127.0.0.2
  const UdpSender loopback(kLoopback);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(other.Send(kGroup, port, RtpDatagram(1, Packets(0, 7))));
  ASSERT_TRUE(loopback.Send(kGroup, port, RtpDatagram(1, Packets(7, 7))));
  ASSERT_TRUE(other.Send(kGroup, port, RtpDatagram(2, Packets(14, 7))));

  // The group without a source hears both senders, and follows the first.
  const auto heard = NextPids(any, 14);
  // Skips rather than fails where multicast does not come back through loopback.
  if (heard.empty()) GTEST_SKIP() << "no multicast came back through loopback on this machine";
  std::vector<int> first = Pids(0, 7);
  for (const int pid : Pids(14, 7)) first.push_back(pid);
  EXPECT_EQ(heard, first);
  EXPECT_EQ(any.counts().otherSenderDatagrams, 1);
  EXPECT_EQ(NextPids(chosen, 7), Pids(7, 7));
  EXPECT_EQ(chosen.counts().datagrams, 1);
}

TEST(OpenPacketSourceTest, OpensStreamsAndCapturesAndSaysWhyNot) {
  TempDir folder;
  WriteCapture(folder.path() / "in.ts", Packets(0, 3));
  // A path opens a capture file, whose packets carry no arrival time.
  const auto capture = OpenPacketSource((folder.path() / "in.ts").string());
  EXPECT_EQ(capture->error(), "");
  // Asking for four from a three-packet capture returns three, since the fourth Next is empty at
  // the end of the file.
  EXPECT_EQ(NextPids(*capture, 4), Pids(0, 3));
  EXPECT_EQ(capture->arrival(), std::nullopt);

  const struct {
    std::string text;
    std::string says;
  } faults[] = {
      {(folder.path() / "missing.ts").string(), (folder.path() / "missing.ts").string() + ": cannot be read (No such file or directory)"},
      {folder.path().string(), folder.path().string() + ": cannot be read (Is a directory)"},
      {"udp://239.1.2.3", "'udp://239.1.2.3': no port"},
      {"rtp://239.1.2.3:5000", "'rtp://239.1.2.3:5000': only udp:// streams are read live"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.text);
    const auto source = OpenPacketSource(fault.text);
    // Only the start of each message is compared, so any text that follows it is left free.
    EXPECT_EQ(source->error().substr(0, fault.says.size()), fault.says);
    EXPECT_TRUE(source->Next().empty());
  }

  const auto live = OpenPacketSource("udp://127.0.0.1:65000", Patient());
  EXPECT_EQ(live->error(), "");
  EXPECT_NE(dynamic_cast<UdpPacketSource*>(live.get()), nullptr);
}

TEST(OpenPacketSourceTest, TheStopEventEndsACaptureEarly) {
  TempDir folder;
  WriteCapture(folder.path() / "in.ts", Packets(0, 2000));
  WakeEvent stop;
  const auto capture = OpenPacketSource((folder.path() / "in.ts").string(), {.stop = &stop});
  ASSERT_FALSE(capture->Next().empty());
  stop.Signal();
  int more = 0;
  while (!capture->Next().empty()) ++more;
  // After the stop, fewer than the remaining 1999 packets may be read before the capture ends.
  EXPECT_LT(more, 2000 - 1);
  EXPECT_EQ(capture->error(), "");
}
}  // namespace
