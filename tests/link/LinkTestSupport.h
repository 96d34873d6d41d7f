#pragma once
// Helpers for the link tests: a raw pseudo-terminal to play the device by hand, the emulator reached
// through a Config/COMn symlink, records and images to send.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "RecordBuilders.h"
#include "config/AppPaths.h"
#include "config/MuxConfig.h"
#include "device/DeviceEmulator.h"
#include "device/PseudoTerminal.h"
#include "image/DevicePacket.h"
#include "link/Ser350.h"

// Collects what a link reports through its message and closed sinks (from any thread). The link
// must outlive it.
class CapturedMessages {
 public:
  explicit CapturedMessages(SerialLink& link);  // installs itself as the link's sinks
  ~CapturedMessages();                          // installs sinks that drop what comes
  std::vector<std::string> texts() const;
  int closedNotices() const;  // how often an error closed the link

 private:
  struct Reports {
    std::mutex lock;
    std::vector<std::string> texts;
    int closedNotices = 0;
  };
  SerialLink& link_;
  std::shared_ptr<Reports> reports_;
};

// The test's own end of a link: a port opened through a COM<n> entry of a temporary Config folder,
// set as the link's config folder. Closes the link before anything else goes; the link must outlive
// it.
inline constexpr int kTestPort = 3;
class ConfigFolder {
 public:
  explicit ConfigFolder(SerialLink& link);
  ~ConfigFolder();
  std::filesystem::path comEntry(int port = kTestPort) const;
  AppPaths paths() const;  // the image files inside the folder
  const std::filesystem::path& dir() const { return config_; }

 private:
  SerialLink& link_;
  TempDir root_;
  std::filesystem::path config_;
};

// The test's own end of a pseudo-terminal plays the device: the link is open on the other end under
// the name COM3 from SetUp until TearDown closes it.
class HandPlayedDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Waits until the reader is past its start delay (a first packet comes through), so that what the
  // test writes from then on is framed as it comes.
  void AwaitReader();

  SerialLink link;
  CapturedMessages messages{link};
  std::unique_ptr<PseudoTerminal> pty;
};

// An emulator whose pseudo-terminal is the folder's COM3, started; fails the test when it cannot.
std::unique_ptr<DeviceEmulator> StartEmulator(const ConfigFolder& folder, EmulatorOptions options = {});

// Writes every byte to a non-blocking descriptor, waiting for room.
void WriteAll(int fd, std::span<const uint8_t> bytes);

// The next packet from the link's receive ring, waiting up to `timeout`; false when none came.
bool TakePacketWithin(SerialLink& link, DevicePacket& packet, std::chrono::milliseconds timeout);
// Empties the link's receive ring.
void DiscardReceivedPackets(SerialLink& link);

// A packet with sync byte `sync` whose other bytes spell `seed` (no sync byte among them).
DevicePacket TestPacket(uint8_t sync, int seed);
// A header packet announcing `packets` packets, followed by that many minus one table packets.
std::vector<uint8_t> TestImage(int packets);

// A record the image carries completely: `programs` programs spread over the four inputs, each
// with a video PID (the first 54 with the PCR on it, the first 32 of them adjusted), and `ghosts`
// ghost entries.
std::unique_ptr<MuxConfig> TestConfig(int programs, int ghosts = 0);

// Descriptors and threads of this process, from /proc/self.
int OpenDescriptorCount();
int ThreadCount();
