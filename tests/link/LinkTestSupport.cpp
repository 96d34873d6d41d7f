/*
 * Test helpers for the serial link. CapturedMessages collects what the link reports, and
 * ConfigFolder gives the link a temporary folder of COMn entries, into which StartEmulator links
 * an emulator's pseudo-terminal. HandPlayedDeviceTest opens the link straight on a
 * pseudo-terminal's slave end, so a test plays the device through the master end with WriteAll and
 * reads packets with TakePacketWithin. The packet, image and configuration builders produce
 * predictable contents, and the descriptor and thread counters read /proc.
 */
#include "LinkTestSupport.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "link/Ser350.h"
#include "link/SerialPort.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Where a test's link looks for COMn while no test folder is set: every COMn there is a symlink to
// a path that does not exist, so a stray open or reconnect reports "not available" and never falls
// back to a real serial device of this machine.
const fs::path& SafeConfigDir() {
  // Built once per process and kept until exit. The symlinks point at "absent" inside it, which
  // nothing ever creates.
  static const TempDir dir;
  static const bool filled = [] {
    for (int port = 1; port <= kComPortCount; ++port) {
      fs::create_symlink(dir.path() / "absent", ComEntryPath(dir.path(), port));
    }
    return true;
  }();
  (void)filled;
  return dir.path();
}

}  // namespace

// The sinks share what they collect, so a report that the reader thread is still handing over
// while the test ends lands in storage that outlives the collector.
CapturedMessages::CapturedMessages(SerialLink& link) : link_(link), reports_(std::make_shared<Reports>()) {
  // Each sink holds its own copy of the shared pointer, so a report handed over by the reader
  // thread after this object is gone still has somewhere to land.
  link_.SetMessageSink([reports = reports_](const std::string& text) {
    std::lock_guard guard(reports->lock);
    reports->texts.push_back(text);
  });
  link_.SetClosedSink([reports = reports_] {
    std::lock_guard guard(reports->lock);
    ++reports->closedNotices;
  });
}

CapturedMessages::~CapturedMessages() {
  // From here on, messages go to a sink that drops them, and the closed sink is cleared, so
  // neither reaches this collector's storage.
  link_.SetMessageSink([](const std::string&) {});
  link_.SetClosedSink({});
}

int CapturedMessages::closedNotices() const {
  // Locked because the reader thread may be counting at the same moment.
  std::lock_guard guard(reports_->lock);
  return reports_->closedNotices;
}

std::vector<std::string> CapturedMessages::texts() const {
  std::lock_guard guard(reports_->lock);
  // Returns a copy taken under the lock, so the caller can look at it while reports keep arriving.
  return reports_->texts;
}

ConfigFolder::ConfigFolder(SerialLink& link) : link_(link), config_(root_.path() / "Config") {
  fs::create_directory(config_);
  link_.SetConfigDir(config_);
}

ConfigFolder::~ConfigFolder() {
  // The link is closed before its folder changes, so it stops using this folder before the folder
  // is deleted.
  link_.Close();
  link_.SetConfigDir(SafeConfigDir());
}

fs::path ConfigFolder::comEntry(int port) const { return ComEntryPath(config_, port); }

AppPaths ConfigFolder::paths() const { return PathsWithConfigDir(root_.path(), config_); }

std::unique_ptr<DeviceEmulator> StartEmulator(const ConfigFolder& folder, EmulatorOptions options) {
  auto emulator = std::make_unique<DeviceEmulator>(std::move(options));
  const auto error = emulator->start();
  EXPECT_FALSE(error) << *error;
  // The test places the link itself and keeps it until the folder goes, so the port never
  // disappears from the folder while the link may still reconnect.
  std::error_code ec;
  // The error code lets the removal pass quietly when no entry exists yet.
  fs::remove(folder.comEntry(), ec);
  fs::create_symlink(emulator->ptyPath(), folder.comEntry());
  return emulator;
}

void WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    // A failure here returns only from WriteAll, not from the calling test. A write of 0 bytes, or
    // any error other than EAGAIN or EINTR, also fails.
    ASSERT_TRUE(put < 0 && (errno == EAGAIN || errno == EINTR)) << std::strerror(errno);
    pollfd room{fd, POLLOUT, 0};
    // Waits up to 100 ms for room on the descriptor, then tries the write again.
    poll(&room, 1, 100);
  }
}

bool TakePacketWithin(SerialLink& link, DevicePacket& packet, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // A do-while, so at least one take is tried even with a zero timeout; after that it polls every
  // 2 ms.
  do {
    if (link.TakePacket(packet)) return true;
    std::this_thread::sleep_for(2ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void DiscardReceivedPackets(SerialLink& link) {
  DevicePacket packet;
  while (link.TakePacket(packet)) {
  }
}

DevicePacket TestPacket(uint8_t sync, int seed) {
  DevicePacket packet;
  packet[0] = sync;
  for (std::size_t i = 1; i < kPacketSize; ++i) {
    // For example, seed 2 at i = 5 gives 67 & 0x3F = 3. Each value lies in 0..63, and different
    // seeds shift the pattern.
    auto value = static_cast<uint8_t>((seed * 31 + static_cast<int>(i)) & 0x3F);  // never 0x47 or 0xB8
    packet[i] = value;
  }
  return packet;
}

std::vector<uint8_t> TestImage(int packets) {
  std::vector<uint8_t> image;
  DevicePacket header{};
  header[0] = kControlSync;
  header[1] = static_cast<uint8_t>(ControlType::Header);
  // Stored low byte first in bytes 7 and 8. For 3 packets, 564 = 0x0234 gives 0x34 then 0x02. The
  // size fits 16 bits up to 348 packets (65424 bytes).
  const auto size = static_cast<uint16_t>(packets * static_cast<int>(kPacketSize));
  header[7] = static_cast<uint8_t>(size & 0xFF);
  header[8] = static_cast<uint8_t>(size >> 8);
  image.insert(image.end(), header.begin(), header.end());
  // The header counts as the first packet, so the image holds `packets` packets in all, with seeds
  // 1 to packets-1.
  for (int k = 1; k < packets; ++k) {
    const DevicePacket table = TestPacket(kTsSync, k);
    image.insert(image.end(), table.begin(), table.end());
  }
  return image;
}

std::unique_ptr<MuxConfig> TestConfig(int programs, int ghosts) {
  constexpr int kProgramsWithPcr = 54;
  constexpr int kAdjustedPrograms = 32;
  auto cfg = NewConfig();
  MuxBlockA& a = cfg->A;
  std::strncpy(a.NetworkName, "LinkNet", sizeof a.NetworkName - 1);
  a.TransportStreamId = 77;
  for (int i = 0; i < kPacingCycle; ++i) {
    // Block A and its copy in B get the same pacing values: 300, 301, and so on.
    a.NetworkParams.PacketGap[i] = cfg->B.NetworkParamsCopy.PacketGap[i] = static_cast<uint16_t>(300 + i);
  }
  a.NetworkParams.ByteGap = cfg->B.NetworkParamsCopy.ByteGap = 2;
  for (int k = 0; k < programs; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "Prog%03d", k % 1000);
    // Inputs cycle 1..kAsiInputs. Program k gets PMT PID 0x100+k and service id k+1, and names
    // repeat after 1000 programs.
    ProgramEntry& p = AddProgram(*cfg, static_cast<int16_t>(k % kAsiInputs + 1), static_cast<int16_t>(0x100 + k),
                                 static_cast<uint16_t>(k + 1), name);
    SetProviderName(*cfg, k, "Link");
    p.VideoPidIn = static_cast<int16_t>(0x800 + k);
    p.VideoPidOut = static_cast<int16_t>(0x400 + k);
    // Only the first 54 programs carry a PCR, taken on their video PID, and only the first 32 have
    // PcrAdjust set.
    if (k < kProgramsWithPcr) {
      p.PcrPidIn = p.VideoPidIn;
      p.PcrPidOut = p.VideoPidOut;
    }
    p.PcrAdjust = k < kAdjustedPrograms ? 1 : 0;
  }
  for (int i = 0; i < ghosts; ++i) {
    AddGhost(*cfg, static_cast<int16_t>(i % kAsiInputs + 1), static_cast<int16_t>(0x1000 + i),
             static_cast<int16_t>(0x1800 + i));
  }
  return cfg;
}

int OpenDescriptorCount() {
  // Counts the entries of /proc/self/fd, one per descriptor open in this process.
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

int ThreadCount() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

void HandPlayedDeviceTest::SetUp() {
  std::string error;
  pty = PseudoTerminal::Open(error);
  ASSERT_TRUE(pty) << error;
  // Until a test sets its own folder, any COMn lookup by the link ends at a missing path.
  link.SetConfigDir(SafeConfigDir());
  ASSERT_TRUE(link.OpenDevice(pty->slavePath(), "COM3"));
}

// Closes the link while the pseudo-terminal still exists.
void HandPlayedDeviceTest::TearDown() { link.Close(); }

void HandPlayedDeviceTest::AwaitReader() {
  constexpr auto kReaderStarted = std::chrono::milliseconds(3000);  // covers its one-second start delay
  // The packet the reader frames first is taken here, so a test starts past the start delay and
  // with an empty ring.
  WriteAll(pty->master(), TestPacket(kTsSync, 0));
  DevicePacket first;
  ASSERT_TRUE(TakePacketWithin(link, first, kReaderStarted));
}
