// Two links in one process, each to its own emulated device: each keeps its own port, reader, ring
// and sinks, so transfers on both at once each reach their own device only.

#include <gtest/gtest.h>

#include <future>

#include "FileTestSupport.h"
#include "LinkTestSupport.h"
#include "TransferResultPrinting.h"
#include "image/ImageWriter.h"
#include "link/DeviceCommands.h"
#include "link/Ser350.h"

namespace {

constexpr int kPsiVersion = 3;

// One device with its own folder, and the link to it.
struct LinkedDevice {
  LinkedDevice() {
    EmulatorOptions options;
    options.paced = false;
    device = StartEmulator(folder, options);
  }
  ~LinkedDevice() { link.Close(); }  // before the device goes

  SerialLink link;
  ConfigFolder folder{link};
  CapturedMessages messages{link};
  AppPaths paths = folder.paths();
  std::unique_ptr<DeviceEmulator> device;
};

TEST(TwoLinksTest, TransfersOnBothAtOnceReachEachItsOwnDevice) {
  LinkedDevice first;
  LinkedDevice second;
  ASSERT_TRUE(first.link.Open(kTestPort));
  ASSERT_TRUE(second.link.Open(kTestPort));  // the same name, in another folder
  const auto firstConfig = TestConfig(3, 1);
  const auto secondConfig = TestConfig(12, 4);

  // Each link on its own thread, as a command for several devices would run them.
  const auto sendAndGet = [](LinkedDevice& to, const MuxConfig& cfg) {
    const TransferResult sent = BuildImage(to.link, cfg, kPsiVersion, to.paths);
    auto back = std::make_unique<MuxConfig>();
    int psiVersion = 0;
    const GetOutcome got = GetFromDevice(to.link, *back, psiVersion, to.paths);
    EXPECT_EQ(sent, TransferResult::Ok);
    EXPECT_EQ(got.receiveResult, ReceiveResult::Received);
    EXPECT_EQ(BuildImagePackets(*back, psiVersion), BuildImagePackets(cfg, kPsiVersion));
  };
  auto one = std::async(std::launch::async, sendAndGet, std::ref(first), std::cref(*firstConfig));
  auto two = std::async(std::launch::async, sendAndGet, std::ref(second), std::cref(*secondConfig));
  one.get();
  two.get();

  EXPECT_EQ(first.device->storedImage(), ReadBytes(first.paths.imageToSend));
  EXPECT_EQ(second.device->storedImage(), ReadBytes(second.paths.imageToSend));
  EXPECT_NE(first.device->storedImage(), second.device->storedImage());
  EXPECT_TRUE(first.link.IsConnected());
  EXPECT_TRUE(second.link.IsConnected());
  EXPECT_TRUE(first.messages.texts().empty());
  EXPECT_TRUE(second.messages.texts().empty());
}

TEST(TwoLinksTest, ALinkThatFailsTellsOnlyItsOwnSinksAndLeavesTheOtherOpen) {
  LinkedDevice working;
  LinkedDevice failing;
  ASSERT_TRUE(working.link.Open(kTestPort));
  failing.link.Close();
  EXPECT_FALSE(failing.link.OpenDevice(failing.folder.dir() / "unplugged", "COM5"));

  EXPECT_EQ(failing.messages.texts(), std::vector<std::string>{"COM5 não disponivel"});
  EXPECT_EQ(failing.messages.closedNotices(), 1);
  EXPECT_TRUE(working.messages.texts().empty());
  EXPECT_EQ(working.messages.closedNotices(), 0);
  EXPECT_TRUE(working.link.IsConnected());
  WriteBytes(working.paths.imageToSend, TestImage(4));
  EXPECT_EQ(TransferImage(working.link, working.paths.imageToSend, working.paths.imageReadBack), TransferResult::Ok);
}

// Closing one link ends its reader only: the other keeps framing what its device sends.
TEST(TwoLinksTest, ClosingOneLinkLeavesTheOtherReading) {
  LinkedDevice kept;
  LinkedDevice closed;
  ASSERT_TRUE(kept.link.Open(kTestPort));
  ASSERT_TRUE(closed.link.Open(kTestPort));
  const int threads = ThreadCount();
  closed.link.Close();
  EXPECT_EQ(ThreadCount(), threads - 1);
  EXPECT_FALSE(closed.link.IsConnected());
  WriteBytes(kept.paths.imageToSend, TestImage(3));
  EXPECT_EQ(TransferImage(kept.link, kept.paths.imageToSend, kept.paths.imageReadBack), TransferResult::Ok);
}

}  // namespace
