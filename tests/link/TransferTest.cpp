// The transfer protocol and the Send and Get flows end to end, against the device emulator on a
// pseudo-terminal reached through Config/COM3, with every fault mode and the code it must give.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include "FileTestSupport.h"
#include "LinkTestSupport.h"
#include "TransferResultPrinting.h"
#include "image/ImageLayout.h"
#include "image/ImageWriter.h"
#include "image/PsiSection.h"
#include "link/DeviceCommands.h"
#include "link/Ser350.h"
#include "link/Utiltrp.h"
#include "sys/LockFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPsiVersion = 5;
constexpr bool kPaced = true;
constexpr bool kUnpaced = false;

// The image of `cfg` as the device stores it.
std::vector<uint8_t> ImageBytes(const MuxConfig& cfg) {
  std::vector<uint8_t> image;
  for (const DevicePacket& packet : BuildImagePackets(cfg, kPsiVersion)) image.insert(image.end(), packet.begin(), packet.end());
  return image;
}

EmulatorOptions Device(bool paced, EmulatorFault fault = EmulatorFault::None, std::vector<uint8_t> stored = {}) {
  EmulatorOptions options;
  options.paced = paced;
  options.fault = fault;
  options.storedImage = std::move(stored);
  return options;
}

TEST(CompareImageFilesTest, CodesFollowTheFirstProblemFound) {
  const TempDir dir;
  const auto file = [&](const char* name, const std::vector<uint8_t>& bytes) {
    WriteBytes(dir.path() / name, bytes);
    return dir.path() / name;
  };
  std::vector<uint8_t> changed = TestImage(3);
  changed.back() ^= 1;
  struct Case {
    const char* what;
    fs::path a;
    fs::path b;
    CompareResult result;
  };
  const Case cases[] = {
      {"equal", file("a", TestImage(3)), file("b", TestImage(3)), CompareResult::Equal},
      {"first missing", dir.path() / "none", file("c", TestImage(3)), CompareResult::FirstNotReadable},
      {"second missing", file("d", TestImage(3)), dir.path() / "none", CompareResult::SecondNotReadable},
      {"sizes differ", file("e", TestImage(3)), file("f", TestImage(2)), CompareResult::SizesDiffer},
      {"170 packets are compared", file("g", TestImage(170)), file("h", TestImage(170)), CompareResult::Equal},
      {"171 packets are too many", file("i", TestImage(171)), file("j", TestImage(171)), CompareResult::TooLarge},
      {"last byte differs", file("k", TestImage(3)), file("l", changed), CompareResult::ContentsDiffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CompareImageFiles(c.a, c.b), c.result);
  }
}

// A link to an emulator through Config/COM3, connected.
class EmulatedDeviceTest : public ::testing::Test {
 protected:
  void Connect(EmulatorOptions options) {
    device = StartEmulator(folder, std::move(options));
    ASSERT_TRUE(link.Open(kTestPort));
    DiscardReceivedPackets(link);
  }
  void TearDown() override { link.Close(); }  // before the device goes

  SerialLink link;
  ConfigFolder folder{link};
  CapturedMessages messages{link};
  AppPaths paths = folder.paths();
  std::unique_ptr<DeviceEmulator> device;
};

TEST_F(EmulatedDeviceTest, SendLoadsTheImageAndVerifiesIt) {
  Connect(Device(kPaced));
  for (const int programs : {1, 12, 41, 100}) {
    SCOPED_TRACE(std::to_string(programs) + " programs");
    const auto cfg = TestConfig(programs);
    ASSERT_FALSE(SendRefusal(*cfg));
    EXPECT_EQ(BuildImage(link, *cfg, kPsiVersion, paths), TransferResult::Ok);
    EXPECT_EQ(device->storedImage(), ReadBytes(paths.imageToSend));
    EXPECT_EQ(ReadBytes(paths.imageReadBack), ReadBytes(paths.imageToSend));
  }
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(EmulatedDeviceTest, GetBringsTheRecordBack) {
  const auto sent = TestConfig(12, 5);
  Connect(Device(kUnpaced));
  ASSERT_EQ(BuildImage(link, *sent, kPsiVersion, paths), TransferResult::Ok);

  auto received = std::make_unique<MuxConfig>();
  int psiVersion = 0;
  const GetOutcome outcome = GetFromDevice(link, *received, psiVersion, paths);
  EXPECT_EQ(outcome.receiveResult, ReceiveResult::Received);
  EXPECT_TRUE(outcome.fileRead);
  EXPECT_EQ(outcome.parsed.programCount, 12);
  EXPECT_EQ(outcome.parsed.networkNameText, "LinkNet");
  EXPECT_EQ(psiVersion, kPsiVersion);
  EXPECT_EQ(received->B.GhostTable.Count, 5);
  // What came back builds the very image that was sent.
  EXPECT_EQ(BuildImagePackets(*received, psiVersion), BuildImagePackets(*sent, kPsiVersion));
}

TEST_F(EmulatedDeviceTest, TheTransferReportsItsProgress) {
  Connect(Device(kUnpaced));
  WriteBytes(paths.imageToSend, TestImage(6));
  std::vector<TransferProgress> reports;
  const auto record = [&](const TransferProgress& p) { reports.push_back(p); };
  ASSERT_EQ(TransferImage(link, paths.imageToSend, paths.imageReadBack, record), TransferResult::Ok);

  const auto last = [&](TransferPhase phase) {
    const auto it = std::find_if(reports.rbegin(), reports.rend(), [&](const auto& p) { return p.phase == phase; });
    return it == reports.rend() ? TransferProgress{phase, -1, -1} : *it;
  };
  EXPECT_EQ(last(TransferPhase::Loading).packetsDone, 6);
  EXPECT_EQ(last(TransferPhase::Loading).packetsTotal, 6);
  EXPECT_EQ(last(TransferPhase::PlayingBack).packetsDone, 6);
  EXPECT_EQ(reports.back().phase, TransferPhase::Verifying);
  // The one-second pause alone is reported many times over, so a window can repaint.
  EXPECT_GT(reports.size(), 50u);
}

// Each fault of the device against a load of a small image, and what the transfer makes of it. Every
// case waits out the load's one-second pause, so each runs as a test of its own.
struct DeviceFaultCase {
  EmulatorFault fault;
  TransferResult result;
};

class EveryDeviceFault : public EmulatedDeviceTest, public ::testing::WithParamInterface<DeviceFaultCase> {};

TEST_P(EveryDeviceFault, GivesItsCode) {
  Connect(Device(kUnpaced, GetParam().fault));
  WriteBytes(paths.imageToSend, TestImage(4));
  EXPECT_EQ(TransferImage(link, paths.imageToSend, paths.imageReadBack), GetParam().result);
  EXPECT_EQ(device->storedImage(), TestImage(4));
}

INSTANTIATE_TEST_SUITE_P(
    EmulatedDeviceTest, EveryDeviceFault,
    ::testing::Values(DeviceFaultCase{EmulatorFault::None, TransferResult::Ok},
                      DeviceFaultCase{EmulatorFault::NoiseBeforeCycle, TransferResult::Ok},
                      DeviceFaultCase{EmulatorFault::Silent, TransferResult::NothingReadBack},
                      DeviceFaultCase{EmulatorFault::DoubledHeader, TransferResult::VerifySizesDiffer},
                      DeviceFaultCase{EmulatorFault::CorruptPlayback, TransferResult::VerifyContentsDiffer},
                      DeviceFaultCase{EmulatorFault::HangUpAfterLoad, TransferResult::LinkDown}),
    [](const ::testing::TestParamInfo<DeviceFaultCase>& test) {
      std::string name(EmulatorFaultName(test.param.fault));
      std::replace(name.begin(), name.end(), '-', '_');  // a test's name takes no dash
      return name;
    });

TEST_F(EmulatedDeviceTest, AHangUpSaysThePortIsGone) {
  Connect(Device(kUnpaced, EmulatorFault::HangUpAfterLoad));
  WriteBytes(paths.imageToSend, TestImage(4));
  EXPECT_EQ(TransferImage(link, paths.imageToSend, paths.imageReadBack), TransferResult::LinkDown);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"COM3 não disponivel"});
  EXPECT_FALSE(link.IsConnected());
}

TEST_F(EmulatedDeviceTest, ALinkLostMidTransferEndsWithACodeAndAllowsANewConnect) {
  Connect(Device(kPaced, EmulatorFault::LinkLostMidLoad));
  const auto cfg = TestConfig(41);
  EXPECT_EQ(BuildImage(link, *cfg, kPsiVersion, paths), TransferResult::LinkDown);
  EXPECT_TRUE(device->lineDropped());
  EXPECT_FALSE(link.IsConnected());

  Connect(Device(kUnpaced));  // the device is back
  EXPECT_TRUE(link.IsConnected());
  EXPECT_EQ(BuildImage(link, *cfg, kPsiVersion, paths), TransferResult::Ok);
}

TEST_F(EmulatedDeviceTest, ASilentDeviceGivesAFailedPlayBack) {
  Connect(Device(kUnpaced, EmulatorFault::Silent, TestImage(4)));
  auto cfg = TestConfig(2);
  const auto before = *cfg;
  int psiVersion = 9;
  const GetOutcome outcome = GetFromDevice(link, *cfg, psiVersion, paths);
  EXPECT_EQ(outcome.receiveResult, ReceiveResult::TimedOut);
  EXPECT_FALSE(outcome.fileRead);
  EXPECT_EQ(psiVersion, 9);
  EXPECT_EQ(std::memcmp(cfg.get(), &before, sizeof before), 0);
}

// Get makes a record only of a play-back that two cycles in a row confirm and whose tables hold their
// CRCs: a line that damages every cycle, or a device whose tables fail their CRC, changes nothing,
// neither the record nor the previous read-back file.
// What Get makes of each kind of play-back: a damaged one never reaches the record or the read-back
// file. Every case waits out Get's one-second pause, so each runs as a test of its own.
enum class PlayBack { Clean, NoiseBeforeCycle, ByteDamaged, HeaderTwice, TableCrcFails };

struct PlayBackCase {
  const char* name;
  PlayBack playBack;
  ReceiveResult result;
};

class GetOfAPlayBack : public EmulatedDeviceTest, public ::testing::WithParamInterface<PlayBackCase> {};

TEST_P(GetOfAPlayBack, NeverStoresADamagedOne) {
  const auto stored = TestConfig(12, 5);
  std::vector<uint8_t> image = ImageBytes(*stored);
  EmulatorFault fault = EmulatorFault::None;
  switch (GetParam().playBack) {
    case PlayBack::Clean: break;
    case PlayBack::NoiseBeforeCycle: fault = EmulatorFault::NoiseBeforeCycle; break;
    case PlayBack::ByteDamaged: fault = EmulatorFault::CorruptPlayback; break;
    case PlayBack::HeaderTwice: fault = EmulatorFault::DoubledHeader; break;
    case PlayBack::TableCrcFails:
      image[PacketOffset(PsiLayout::ForPrograms(12).PmtIndex(3)) + kSectionBodyAt + 1] ^= 0x01;
      break;
  }
  const std::vector<uint8_t> previousReadBack = TestImage(2);
  Connect(Device(kUnpaced, fault, image));
  WriteBytes(paths.imageReadBack, previousReadBack);
  auto cfg = TestConfig(2);
  const auto before = *cfg;
  int psiVersion = 9;
  const GetOutcome outcome = GetFromDevice(link, *cfg, psiVersion, paths);
  EXPECT_EQ(outcome.receiveResult, GetParam().result);
  if (GetParam().result == ReceiveResult::Received) {
    EXPECT_EQ(ReadBytes(paths.imageReadBack), image);
    EXPECT_EQ(BuildImagePackets(*cfg, psiVersion), BuildImagePackets(*stored, kPsiVersion));
  } else {
    EXPECT_FALSE(outcome.fileRead);
    EXPECT_EQ(psiVersion, 9);
    EXPECT_EQ(std::memcmp(cfg.get(), &before, sizeof before), 0) << "the record changed";
    EXPECT_EQ(ReadBytes(paths.imageReadBack), previousReadBack);
  }
  EXPECT_TRUE(link.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(EmulatedDeviceTest, GetOfAPlayBack,
                         ::testing::Values(PlayBackCase{"clean", PlayBack::Clean, ReceiveResult::Received},
                                           PlayBackCase{"noise_before_each_cycle", PlayBack::NoiseBeforeCycle,
                                                        ReceiveResult::Received},
                                           PlayBackCase{"a_byte_damaged_in_every_cycle", PlayBack::ByteDamaged,
                                                        ReceiveResult::Damaged},
                                           PlayBackCase{"every_cycle_with_its_header_twice", PlayBack::HeaderTwice,
                                                        ReceiveResult::Damaged},
                                           PlayBackCase{"a_table_whose_crc_fails", PlayBack::TableCrcFails,
                                                        ReceiveResult::Damaged}),
                         [](const ::testing::TestParamInfo<PlayBackCase>& test) { return test.param.name; });

TEST_F(EmulatedDeviceTest, FilesThatCannotBeUsedGiveTheirCodesAndStopTheDevice) {
  Connect(Device(kUnpaced, EmulatorFault::None, TestImage(3)));
  EXPECT_EQ(TransferImage(link, folder.dir() / "missing.img", paths.imageReadBack), TransferResult::ImageNotReadable);
  WriteBytes(paths.imageToSend, TestImage(3));
  EXPECT_EQ(TransferImage(link, paths.imageToSend, folder.dir() / "no-folder" / "back.img"),
            TransferResult::ReadBackNotCreated);
  // An image with a trailing partial packet: the part is not sent, so the sizes differ.
  std::vector<uint8_t> ragged = TestImage(3);
  ragged.resize(ragged.size() + 100, 0x11);
  WriteBytes(paths.imageToSend, ragged);
  EXPECT_EQ(TransferImage(link, paths.imageToSend, paths.imageReadBack), TransferResult::VerifySizesDiffer);
  // Every operation ends with a stop, so the device is left silent.
  // (The device may take a moment to read the last stop; one that never got it plays for ever.)
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (device->playing() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(device->playing());
}

// The Config folder on a full disk: the read-back file cannot be written whole, which is the
// read-back file's failure, and nothing of a cut image is parsed or verified.
TEST_F(EmulatedDeviceTest, AReadBackFileThatCannotBeWrittenIsAFailure) {
  const auto stored = TestConfig(12, 5);
  std::vector<uint8_t> image;
  for (const DevicePacket& packet : BuildImagePackets(*stored, kPsiVersion)) image.insert(image.end(), packet.begin(), packet.end());
  Connect(Device(kUnpaced, EmulatorFault::None, image));
  WriteBytes(paths.imageToSend, TestImage(8));  // larger than the disk's room
  auto cfg = TestConfig(2);
  const auto before = *cfg;
  int psiVersion = 9;
  GetOutcome outcome;
  TransferResult transferred = TransferResult::Ok;
  {
    const FullDiskAfter fullDisk(1000);
    outcome = GetFromDevice(link, *cfg, psiVersion, paths);
    transferred = TransferImage(link, paths.imageToSend, paths.imageReadBack);
  }
  EXPECT_EQ(outcome.receiveResult, ReceiveResult::ReadBackNotCreated);
  EXPECT_FALSE(outcome.fileRead);
  EXPECT_EQ(psiVersion, 9);
  EXPECT_EQ(std::memcmp(cfg.get(), &before, sizeof before), 0);
  EXPECT_EQ(transferred, TransferResult::ReadBackNotCreated);
}

TEST_F(EmulatedDeviceTest, APlayBackWithoutAHeaderEndsInsteadOfRunningForever) {
  // A device that keeps playing packets but never a header: the read-back gives up after what
  // the largest image could hold instead of waiting for a header that never comes.
  std::vector<uint8_t> headerless;
  for (int k = 0; k < 10; ++k) {
    const DevicePacket table = TestPacket(kTsSync, k);
    headerless.insert(headerless.end(), table.begin(), table.end());
  }
  Connect(Device(kUnpaced, EmulatorFault::None, headerless));
  EXPECT_EQ(ReceiveImageFile(link, paths.imageReadBack), ReceiveResult::TimedOut);
  EXPECT_TRUE(ReadBytes(paths.imageReadBack).empty());
  EXPECT_TRUE(link.IsConnected());
}

// Another transfer of this installation (another process in real life) holds the image files: this
// one waits for its turn before it writes any of them, then runs as usual.
TEST_F(EmulatedDeviceTest, ATransferWaitsWhileAnotherHoldsTheImageFiles) {
  Connect(Device(kUnpaced));
  std::optional<LockFile> other(std::in_place, folder.dir() / "CONF_QR7710-4.lock");
  ASSERT_TRUE(other->TryLock());
  auto release = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool touched = fs::exists(paths.imageToSend) || fs::exists(paths.imageReadBack);
    other.reset();
    return touched;
  });
  const auto cfg = TestConfig(3);
  EXPECT_EQ(BuildImage(link, *cfg, kPsiVersion, paths), TransferResult::Ok);
  EXPECT_FALSE(release.get()) << "an image file was written while another transfer held them";
  EXPECT_EQ(device->storedImage(), ReadBytes(paths.imageToSend));
  EXPECT_TRUE(messages.texts().empty());
}

// A transfer that cannot start says why and leaves the link open: the window stays connected.
TEST_F(EmulatedDeviceTest, ImageFilesThatCannotBeLockedLeaveTheLinkConnected) {
  Connect(Device(kUnpaced));
  fs::create_symlink(folder.dir() / "elsewhere", folder.dir() / "CONF_QR7710-4.lock");  // cannot be opened
  const auto cfg = TestConfig(3);
  EXPECT_EQ(BuildImage(link, *cfg, kPsiVersion, paths), TransferResult::ImageNotReadable);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0].rfind("The image files in the Config folder cannot be locked: ", 0), 0u);
  EXPECT_TRUE(link.IsConnected());
  EXPECT_EQ(messages.closedNotices(), 0);
}

// The test plays the device: once the tool asks for a play-back, it sends the cycles a case gives, as
// a line that damages some of them brings them, and then falls silent.
class HandPlayedGetTest : public HandPlayedDeviceTest {
 protected:
  void SetUp() override {
    HandPlayedDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    AwaitReader();
  }

  // Answers the first play-back command from now on with `playBack`; what the tool sent before (the
  // rest of an earlier Get's commands) is no request.
  std::thread PlayBackOnRequest(std::vector<uint8_t> playBack) {
    uint8_t stale[kPacketSize];
    while (read(pty->master(), stale, sizeof stale) > 0) {
    }
    return std::thread([this, playBack = std::move(playBack)] {
      DevicePacket received;
      std::size_t have = 0;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < end) {
        const auto got = read(pty->master(), received.data() + have, kPacketSize - have);
        if (got <= 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        have += static_cast<std::size_t>(got);
        if (have < kPacketSize) continue;
        have = 0;
        if (IsCommandPacket(received, CommandAction::PlayBack)) {
          WriteAll(pty->master(), playBack);
          return;
        }
      }
    });
  }

  TempDir folder;  // the image files
};

TEST_F(HandPlayedGetTest, GetReadsOnUntilTwoCyclesInARowAreEqual) {
  const auto stored = TestConfig(3, 2);
  const std::vector<uint8_t> image = ImageBytes(*stored);
  // A map entry's PID changed by the line: control packets carry no CRC to tell.
  const auto damaged = [&](int seed) {
    std::vector<uint8_t> cycle = image;
    cycle[PacketOffset(kFirstInputMapIndex) + 20] ^= static_cast<uint8_t>(seed);
    return cycle;
  };
  const std::vector<uint8_t> header(image.begin(), image.begin() + kPacketSize);
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> cycles;  // then the header that ends the last one
    ReceiveResult result;
  };
  const Case cases[] = {
      {"the first cycle damaged", {damaged(1), image, image}, ReceiveResult::Received},
      {"two cycles damaged differently", {damaged(1), damaged(2), image, image}, ReceiveResult::Received},
      {"every cycle damaged differently", {damaged(1), damaged(2), damaged(4), damaged(8), image, image},
       ReceiveResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> playBack;
    for (const auto& cycle : c.cycles) playBack.insert(playBack.end(), cycle.begin(), cycle.end());
    playBack.insert(playBack.end(), header.begin(), header.end());
    std::thread device = PlayBackOnRequest(playBack);
    const AppPaths paths = PathsWithConfigDir(folder.path(), folder.path());
    auto cfg = TestConfig(1);
    const auto before = *cfg;
    int psiVersion = 9;
    const GetOutcome outcome = GetFromDevice(link, *cfg, psiVersion, paths);
    device.join();
    EXPECT_EQ(outcome.receiveResult, c.result);
    if (c.result == ReceiveResult::Received)
      EXPECT_EQ(BuildImagePackets(*cfg, psiVersion), BuildImagePackets(*stored, kPsiVersion));
    else
      EXPECT_EQ(std::memcmp(cfg.get(), &before, sizeof before), 0) << "the record changed";
    DiscardReceivedPackets(link);
  }
}

TEST(SendRefusalTest, AGhostPidNoInputMapCanCarryIsNamed) {
  struct Case {
    int16_t pidIn;
    int16_t pidOut;
    const char* refusal;
  };
  const Case cases[] = {
      {8190, 8190, nullptr},
      {0, 0, nullptr},
      {300, 8191, "Ghost PID entry 2 (input 3) has PID OUT 8191: a PID must be from 0 to 8190."},
      {9999, 400, "Ghost PID entry 2 (input 3) has PID IN 9999: a PID must be from 0 to 8190."},
      {-1, 400, "Ghost PID entry 2 (input 3) has PID IN -1: a PID must be from 0 to 8190."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pidIn) + " -> " + std::to_string(c.pidOut));
    const auto cfg = TestConfig(2, 3);
    cfg->B.GhostTable.PidIn[1] = c.pidIn;
    cfg->B.GhostTable.PidOut[1] = c.pidOut;
    cfg->B.GhostTable.Input[1] = 3;
    const auto refusal = SendRefusal(*cfg);
    if (c.refusal) EXPECT_EQ(refusal, std::optional<std::string>(c.refusal));
    else EXPECT_FALSE(refusal) << *refusal;
  }
  // Entries past the count are not the record's.
  const auto cfg = TestConfig(2, 3);
  cfg->B.GhostTable.PidOut[3] = 8191;
  EXPECT_FALSE(SendRefusal(*cfg));
}

TEST(SendRefusalTest, OnlyWhatTheImageCanCarryIsSent) {
  const auto ghostsOnly = TestConfig(0, 3);
  const auto tooManyPcrs = TestConfig(60);  // 54 programs with a PCR is the most list B holds
  for (int k = 54; k < 60; ++k) {
    tooManyPcrs->A.Programs[k].PcrPidIn = tooManyPcrs->A.Programs[k].VideoPidIn;
    tooManyPcrs->A.Programs[k].PcrPidOut = tooManyPcrs->A.Programs[k].VideoPidOut;
  }
  EXPECT_EQ(SendRefusal(*TestConfig(0)), "Nothing to send: add programs or ghost PIDs first.");
  EXPECT_FALSE(SendRefusal(*TestConfig(100)));
  EXPECT_FALSE(SendRefusal(*ghostsOnly));
  const auto refusal = SendRefusal(*tooManyPcrs);
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("60"), std::string::npos) << *refusal;
}

TEST(BuildImageTest, AnImageFileThatCannotBeCreatedGivesOne) {
  SerialLink link;
  const ConfigFolder folder(link);
  AppPaths paths = folder.paths();
  paths.imageToSend = folder.dir() / "no-folder" / "image";
  EXPECT_EQ(BuildImage(link, *TestConfig(1), kPsiVersion, paths), TransferResult::ImageNotReadable);
}

}  // namespace
