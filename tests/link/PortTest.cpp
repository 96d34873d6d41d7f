// Opening and closing the port: the COMn rule, ports that are not there, reconnects with the saved
// port, and nothing left behind by many connects.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "LinkTestSupport.h"
#include "device/PseudoTerminal.h"
#include "link/SerialPort.h"
#include "link/Ser350.h"
#include "sys/OwnedFd.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(ComPortDevicePathTest, TheConfigEntryWinsEvenWhenItLeadsNowhere) {
  const TempDir dir;
  fs::create_symlink(dir.path() / "no-such-device", dir.path() / "COM4");
  EXPECT_EQ(ComPortDevicePath(dir.path(), 4), dir.path() / "COM4");
  // Without an entry the name maps onto the serial devices (never opened by a test).
  EXPECT_EQ(ComPortDevicePath(dir.path(), 1), fs::path("/dev/ttyS0"));
  EXPECT_EQ(ComPortDevicePath(dir.path(), 9), fs::path("/dev/ttyS8"));
}

TEST(PortOpenFailureTest, TheCauseIsSaidInWords) {
  struct Case {
    PortOpenFailure failure;
    const char* reason;
  };
  const Case cases[] = {
      {{PortOpenStep::NotAvailable, ENOENT}, "No such file or directory"},
      {{PortOpenStep::NotAvailable, EACCES}, "Permission denied"},
      {{PortOpenStep::NotAvailable, ENOTTY}, "not a terminal"},
      {{PortOpenStep::NotAvailable, EBUSY}, "in use by another program"},
      {{PortOpenStep::SettingsRefused, EINVAL}, "Invalid argument"},
      {{PortOpenStep::SettingsRefused, 0}, "the port does not keep 1,500,000 baud"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.failure.Reason(), c.reason);
}

// The message of a failed open: the port's own text, and for a port the user may not open the
// cause and the remedy after it. Every other cause keeps the port's text alone.
TEST(PortOpenFailureTest, APortTheUserMayNotOpenNamesTheDialoutGroup) {
  struct Case {
    PortOpenFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {{PortOpenStep::NotAvailable, EACCES}, "COM3 não disponivel\npermission denied: add your user to the dialout group"},
      {{PortOpenStep::NotAvailable, EPERM}, "COM3 não disponivel\npermission denied: add your user to the dialout group"},
      {{PortOpenStep::NotAvailable, ENOENT}, "COM3 não disponivel"},
      {{PortOpenStep::NotAvailable, ENOTTY}, "COM3 não disponivel"},
      {{PortOpenStep::NotAvailable, EBUSY}, "COM3 não disponivel"},
      {{PortOpenStep::NotAvailable, EISDIR}, "COM3 não disponivel"},
      {{PortOpenStep::SettingsRefused, EINVAL}, "Erro de configuracao de COM3"},
      {{PortOpenStep::SettingsRefused, 0}, "Erro de configuracao de COM3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure.error);
    EXPECT_EQ(PortOpenFailureText("COM3", c.failure), c.text);
  }
}

class PortTest : public ::testing::Test {
 protected:
  SerialLink link;
  ConfigFolder folder{link};
  CapturedMessages messages{link};
};

// The window says only "não disponivel"; the open's result keeps the cause for callers that say more.
TEST_F(PortTest, APortThatIsNoTerminalIsNotAvailable) {
  WriteBytes(folder.dir() / "plain-file", TestImage(1));
  fs::create_directory(folder.dir() / "a-folder");
  struct Case {
    const char* what;
    fs::path target;
    int error;
  };
  const Case cases[] = {
      {"a missing device", folder.dir() / "missing", ENOENT},
      {"a regular file", folder.dir() / "plain-file", ENOTTY},
      {"a folder", folder.dir() / "a-folder", EISDIR},
      {"a device that is no terminal", "/dev/null", ENOTTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder.comEntry());
    fs::create_symlink(c.target, folder.comEntry());
    const std::size_t before = messages.texts().size();
    const LinkOpenResult opened = link.Open(kTestPort);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.failure->step, PortOpenStep::NotAvailable);
    EXPECT_EQ(opened.failure->error, c.error) << std::strerror(opened.failure->error);
    EXPECT_EQ(opened.device, folder.comEntry());
    EXPECT_FALSE(link.IsConnected());
    const auto texts = messages.texts();
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), "COM3 não disponivel");
  }
  // The regular file is left as it was.
  EXPECT_EQ(ReadBytes(folder.dir() / "plain-file"), TestImage(1));
}

TEST_F(PortTest, AnExplicitDeviceIsNamedAsTheCallerSays) {
  WriteBytes(folder.dir() / "plain-file", TestImage(1));
  EXPECT_FALSE(link.OpenDevice(folder.dir() / "plain-file", "COM7"));
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], "COM7 não disponivel");
}

TEST_F(PortTest, APortInUseIsNotAvailable) {
  std::string error;
  const auto pty = PseudoTerminal::Open(error);
  ASSERT_TRUE(pty) << error;
  fs::create_symlink(pty->slavePath(), folder.comEntry());
  PortOpenFailure why;
  auto otherProgram = SerialPort::Open(pty->slavePath(), why);
  ASSERT_TRUE(otherProgram);

  const LinkOpenResult opened = link.Open(kTestPort);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.failure->error, EBUSY);
  EXPECT_EQ(opened.failure->Reason(), "in use by another program");
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"COM3 não disponivel"});

  otherProgram.reset();  // the other program lets go
  EXPECT_TRUE(link.Open(kTestPort));
  EXPECT_EQ(messages.texts().size(), 1u);
}

TEST_F(PortTest, AHungUpLineReconnectsToTheSameDevice) {
  std::string error;
  const auto pty = PseudoTerminal::Open(error);
  ASSERT_TRUE(pty) << error;
  fs::create_symlink(pty->slavePath(), folder.comEntry());
  ASSERT_TRUE(link.Open(kTestPort));
  std::this_thread::sleep_for(1100ms);  // the reader is reading

  // Every descriptor of the line is hung up; the device itself stays.
  const OwnedFd line(open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  ASSERT_GE(line.get(), 0);
  ASSERT_EQ(ioctl(line.get(), TIOCVHANGUP), 0) << std::strerror(errno);

  // What the line held at the hang-up is gone, so the device repeats its packet until it is heard.
  DevicePacket got;
  bool heard = false;
  for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
    WriteAll(pty->master(), TestPacket(kTsSync, 11));
    heard = TakePacketWithin(link, got, 300ms);
  }
  ASSERT_TRUE(heard);
  EXPECT_EQ(got, TestPacket(kTsSync, 11));
  EXPECT_TRUE(link.IsConnected());
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(PortTest, ALostLineReconnectsThroughTheSavedPort) {
  std::string error;
  auto first = PseudoTerminal::Open(error);
  auto second = PseudoTerminal::Open(error);
  ASSERT_TRUE(first && second) << error;
  fs::create_symlink(first->slavePath(), folder.comEntry());
  ASSERT_TRUE(link.Open(kTestPort));
  DiscardReceivedPackets(link);

  // The adapter comes back under another name, as a USB adapter does, and the old line drops.
  const fs::path staged = folder.dir() / "COM3.new";
  fs::create_symlink(second->slavePath(), staged);
  fs::rename(staged, folder.comEntry());
  first.reset();

  WriteAll(second->master(), TestPacket(kTsSync, 9));
  DevicePacket got;
  ASSERT_TRUE(TakePacketWithin(link, got, 3000ms));
  EXPECT_EQ(got, TestPacket(kTsSync, 9));
  EXPECT_TRUE(link.IsConnected());
  EXPECT_TRUE(messages.texts().empty());
  EXPECT_EQ(messages.closedNotices(), 0);  // a reconnect that worked is no closed link
}

TEST_F(PortTest, AFailedReconnectClosesTheLinkAndSaysWhy) {
  std::string error;
  auto pty = PseudoTerminal::Open(error);
  ASSERT_TRUE(pty) << error;
  fs::create_symlink(pty->slavePath(), folder.comEntry());
  ASSERT_TRUE(link.Open(kTestPort));
  std::this_thread::sleep_for(1100ms);  // the reader is reading
  fs::remove(folder.comEntry());
  fs::create_symlink(folder.dir() / "unplugged", folder.comEntry());
  pty.reset();

  const auto end = std::chrono::steady_clock::now() + 3000ms;
  while (messages.texts().empty() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(messages.texts(), std::vector<std::string>{"COM3 não disponivel"});
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(messages.closedNotices(), 1);  // a window learns it is disconnected
  link.SendPacket(TestPacket(kControlSync, 1));  // dropped: the link is stopped
  EXPECT_EQ(messages.texts().size(), 1u);
  link.Close();  // closing a closed link is no error
  EXPECT_EQ(messages.closedNotices(), 1);
}

TEST_F(PortTest, ConnectingAHundredTimesLeavesNoThreadOrDescriptor) {
  std::string error;
  const auto pty = PseudoTerminal::Open(error);
  ASSERT_TRUE(pty) << error;
  fs::create_symlink(pty->slavePath(), folder.comEntry());
  ASSERT_TRUE(link.Open(kTestPort));  // the link's own lasting resources exist from here on
  link.Close();
  const int descriptors = OpenDescriptorCount();
  const int threads = ThreadCount();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(link.Open(kTestPort));
    EXPECT_TRUE(link.IsConnected());
    link.Close();
  }
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_EQ(ThreadCount(), threads);

  // Opening an open link replaces it: still one port and one reader.
  ASSERT_TRUE(link.Open(kTestPort));
  ASSERT_TRUE(link.Open(kTestPort));
  EXPECT_EQ(OpenDescriptorCount(), descriptors + 1);
  EXPECT_EQ(ThreadCount(), threads + 1);
  link.Close();
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
