// The reader thread against a pseudo-terminal the test writes into by hand: framing on 0x47 and
// 0xB8, re-synchronisation after noise, the start delay, and stops in the middle of a packet.

#include <gtest/gtest.h>

#include <thread>

#include "LinkTestSupport.h"
#include "link/Ser350.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kFramingArrival = 3000ms;  // covers the reader's one-second start delay

// Joins the parts into one byte vector in the order given, so a case can hand noise and packets to
// the device in a single write.
std::vector<uint8_t> Bytes(std::initializer_list<std::span<const uint8_t>> parts) {
  std::vector<uint8_t> bytes;
  for (const auto part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// The bytes cycle through 0x10..0x3F (i = 0x30 wraps back to 0x10), so noise never holds 0x47 or
// 0xB8 and can never be taken for the start of a packet.
std::vector<uint8_t> Noise(std::size_t count) {
  std::vector<uint8_t> noise(count);
  for (std::size_t i = 0; i < count; ++i) noise[i] = static_cast<uint8_t>(0x10 + i % 0x30);
  return noise;
}

class FramingTest : public HandPlayedDeviceTest {
 protected:
  void SetUp() override {
    HandPlayedDeviceTest::SetUp();
    // Nothing is awaited here, so the reader may still be in its start delay when a test begins;
    // whatever it has already framed is dropped so each test starts from an empty ring.
    if (!HasFatalFailure()) DiscardReceivedPackets(link);
  }

  // Its destructor runs after TearDown; it closes the link and points it back at the folder whose
  // COMn entries lead nowhere.
  ConfigFolder folder{link};
};

TEST_F(FramingTest, PacketsAreCutOutOfNoise) {
  const DevicePacket ts = TestPacket(kTsSync, 1);
  const DevicePacket control = TestPacket(kControlSync, 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<DevicePacket> expected;
  };
  // The second case feeds a full packet's length of noise first, so a reader that counted bytes
  // instead of looking for a sync byte would cut the wrong 188 bytes.
  const Case cases[] = {
      {"three bytes of noise before a packet", Bytes({Noise(3), ts}), {ts}},
      {"188 bytes without a sync byte", Bytes({Noise(kPacketSize), ts}), {ts}},
      {"a control packet", Bytes({control}), {control}},
      {"noise between two packets", Bytes({ts, Noise(7), control}), {ts, control}},
      {"packets back to back", Bytes({control, ts, control}), {control, ts, control}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases run one after another on the same link, so each must leave nothing behind for the
    // next.
    WriteAll(pty->master(), c.bytes);
    for (const DevicePacket& want : c.expected) {
      DevicePacket got;
      ASSERT_TRUE(TakePacketWithin(link, got, kFramingArrival));
      EXPECT_EQ(got, want);
    }
    // After the expected packets, nothing more may be framed: noise must be dropped, not stored as
    // a packet.
    DevicePacket extra;
    EXPECT_FALSE(link.TakePacket(extra));
  }
  // Noise is skipped silently; no case reports a message.
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(FramingTest, NothingIsReadDuringTheFirstSecond) {
  WriteAll(pty->master(), TestPacket(kTsSync, 3));
  std::this_thread::sleep_for(500ms);
  DevicePacket got;
  // The packet is already on the line, but the reader is still in its one-second start delay.
  EXPECT_FALSE(link.TakePacket(got));
  ASSERT_TRUE(TakePacketWithin(link, got, kFramingArrival));
  EXPECT_EQ(got, TestPacket(kTsSync, 3));
}

TEST_F(FramingTest, AStopInTheMiddleOfAPacketStoresNothing) {
  WriteAll(pty->master(), TestPacket(kTsSync, 4));
  DevicePacket got;
  // Taking this packet proves the reader is running, so the half packet below is really read and
  // held rather than left unread on the line.
  ASSERT_TRUE(TakePacketWithin(link, got, kFramingArrival));  // the reader is past its start delay

  const DevicePacket half = TestPacket(kTsSync, 5);
  WriteAll(pty->master(), std::span(half).first(kPacketSize / 2));
  std::this_thread::sleep_for(100ms);  // the reader holds the half packet
  link.Close();
  // The half packet held when the link closed must not reach the ring.
  EXPECT_FALSE(link.TakePacket(got));
  EXPECT_FALSE(link.IsConnected());
}

TEST_F(FramingTest, SendAfterCloseWritesNothingAndDoesNotReconnect) {
  link.Close();
  link.SendPacket(TestPacket(kControlSync, 6));
  EXPECT_FALSE(link.IsConnected());
  uint8_t byte = 0;
  // The master end reports -1 instead of a byte, so SendPacket on a closed link put nothing on the
  // line.
  EXPECT_EQ(read(pty->master(), &byte, 1), -1);  // nothing arrived
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(FramingTest, SentPacketsReachTheDeviceWhole) {
  const DevicePacket sent = TestPacket(kControlSync, 7);
  link.SendPacket(sent);
  // Zeroed so that any byte that never arrived shows up as a mismatch. The loop reads in pieces
  // because the pseudo-terminal may hand over the packet in several reads.
  DevicePacket arrived{};
  std::size_t have = 0;
  const auto end = std::chrono::steady_clock::now() + kFramingArrival;
  while (have < kPacketSize && std::chrono::steady_clock::now() < end) {
    const auto got = read(pty->master(), arrived.data() + have, kPacketSize - have);
    if (got > 0) have += static_cast<std::size_t>(got);
    else std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(arrived, sent);
}

}  // namespace
