// The drain that ends every transfer step, against a pseudo-terminal the test plays by hand: it
// tells the device to stop, empties what already arrived without paying a poll per packet, and
// gives up on a device that never falls silent.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LinkTestSupport.h"
#include "link/Ser350.h"
#include "link/Utiltrp.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kArrival = 3000ms;  // covers the reader's one-second start delay
constexpr auto kDrainPoll = 10ms;

class DrainTest : public HandPlayedDeviceTest {
 protected:
  void SetUp() override {
    HandPlayedDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    AwaitReader();
  }

  // Times one DrainInput.
  Clock::duration TimedDrain() {
    const auto start = Clock::now();
    DrainInput(link);
    return Clock::now() - start;
  }

  // The next packet the tool sent to the device, or a zero packet when none came in time.
  DevicePacket SentToDevice() const {
    DevicePacket sent{};
    std::size_t have = 0;
    const auto end = Clock::now() + kArrival;
    while (have < kPacketSize && Clock::now() < end) {
      const auto got = read(pty->master(), sent.data() + have, kPacketSize - have);
      if (got > 0) {
        have += static_cast<std::size_t>(got);
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return sent;
  }
};

TEST_F(DrainTest, PacketsWaitingInTheRingCostNoPollEach) {
  constexpr int kWaiting = 60;  // one poll each would take 600 ms
  std::vector<uint8_t> bytes;
  for (int k = 1; k <= kWaiting; ++k) {
    const DevicePacket packet = TestPacket(kTsSync, k);
    bytes.insert(bytes.end(), packet.begin(), packet.end());
  }
  WriteAll(pty->master(), bytes);
  std::this_thread::sleep_for(500ms);  // the reader frames them all meanwhile

  const auto took = TimedDrain();
  EXPECT_LT(took, 25 * kDrainPoll);
  DevicePacket left;
  EXPECT_FALSE(link.TakePacket(left));
  const DevicePacket stop = CommandPacket(CommandAction::Stop);
  EXPECT_EQ(SentToDevice(), stop);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(DrainTest, ASilentDeviceEndsTheDrainAtTheFirstPoll) {
  const auto took = TimedDrain();
  EXPECT_GE(took, kDrainPoll);
  EXPECT_LT(took, 10 * kDrainPoll);
}

TEST_F(DrainTest, ADeviceThatNeverStopsCannotHoldTheDrainForGood) {
  std::atomic<bool> playing{true};
  std::thread device([&] {
    // The line stays full: the reader finds a packet whenever it looks.
    for (int k = 1; playing; ++k) WriteAll(pty->master(), TestPacket(kTsSync, k));
  });
  const auto took = TimedDrain();
  playing = false;
  device.join();
  // The drain gives up once the line could have brought a full ring and the longest play-back
  // cycle (about 3 s), where one packet per poll would have taken more than 20 s.
  EXPECT_LT(took, 10s);
  EXPECT_TRUE(link.IsConnected());
}

}  // namespace
