/*
 * Tests reading and writing the binary MuxConfig record and the port file. Saves are checked to
 * land whole or not at all: on failure the old file stays and no temporary remains, links and
 * special files at the target are handled without being replaced, and a replaced file keeps its
 * mode. Loads are checked to accept only a regular file of exactly 13880 bytes with counts in
 * range, and to leave the caller's record untouched when they refuse.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "FileTestSupport.h"
#include "config/MuxFile.h"

namespace {

namespace fs = std::filesystem;

class MuxFileTest : public testing::Test {
 protected:

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A record with every byte set, reserved ones included, and counts in range.
  static std::unique_ptr<MuxConfig> PatternedRecord() {
    auto cfg = std::make_unique<MuxConfig>();
    auto* bytes = reinterpret_cast<uint8_t*>(cfg.get());
    // Byte i gets i*7+3 cut to eight bits, e.g. byte 1 is 10 and byte 37 is 6, so neighbouring
    // bytes differ and a field saved at the wrong place breaks the memcmp.
    for (size_t i = 0; i < sizeof(MuxConfig); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    // The counts are set last so the load's range check (at most 100 programs and 352 ghosts)
    // accepts the record.
    cfg->A.ProgramCount = 100;
    cfg->B.GhostTable.Count = 352;
    return cfg;
  }

  TempDir temp_;
  // Bound to temp_'s path, which works because temp_ is declared, and so built, first.
  const fs::path& dir_ = temp_.path();
};

TEST_F(MuxFileTest, SaveThenLoadIsByteExact) {
  const auto saved = PatternedRecord();
  const fs::path path = dir_ / "a.MUX";
  ASSERT_TRUE(SaveMuxFile(path, *saved));
  EXPECT_EQ(fs::file_size(path), 13880u);
  // One entry in the folder means the temporary the save writes through was renamed away or
  // removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << "no temporary file is left";

  auto loaded = std::make_unique<MuxConfig>();
  ASSERT_EQ(LoadMuxFile(path, *loaded), MuxLoadResult::Loaded);
  EXPECT_EQ(std::memcmp(saved.get(), loaded.get(), sizeof(MuxConfig)), 0);
  // Block A comes first in the file, Block B after it.
  const std::string bytes = FileText(path);
  // Byte 342 holds the low byte of ProgramCount and byte 11736+2112 that of the ghost count: 352 &
  // 0xFF is 96.
  EXPECT_EQ(static_cast<uint8_t>(bytes[342]), 100);
  EXPECT_EQ(static_cast<uint8_t>(bytes[11736 + 2112]), 352 & 0xFF);
}

TEST_F(MuxFileTest, ForeignFilesAreRefusedAndLeaveTheRecordAlone) {
  const auto good = PatternedRecord();
  const fs::path goodPath = dir_ / "good.MUX";
  ASSERT_TRUE(SaveMuxFile(goodPath, *good));
  const std::string goodBytes = FileText(goodPath);

  auto withCounts = [&](int16_t programs, int16_t ghosts) {
    std::string b = goodBytes;
    std::memcpy(&b[342], &programs, 2);
    std::memcpy(&b[11736 + 2112], &ghosts, 2);
    return b;
  };
  // A fixed seed makes the random case the same on every run.
  std::mt19937 random(42);
  std::string garbage(13880, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  garbage[343] = 0x7F;  // keep the random counts out of range

  // Refusals cover sizes other than 13880 and each count just outside its range on either side.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"100 bytes", goodBytes.substr(0, 100)},
      {"one short", goodBytes.substr(0, 13879)},
      {"one long", goodBytes + "x"},
      {"101 programs", withCounts(101, 0)},
      {"negative programs", withCounts(-1, 0)},
      {"353 ghosts", withCounts(0, 353)},
      {"negative ghosts", withCounts(0, -2)},
      {"random bytes", garbage},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const fs::path path = dir_ / "bad.MUX";
    Write(path, bytes);
    auto cfg = std::make_unique<MuxConfig>();
    cfg->A.ProgramCount = 3;
    cfg->A.TransportStreamId = 77;
    // The record is filled and copied before the load, so any byte a refused load writes shows in
    // the memcmp.
    const auto before = *cfg;
    EXPECT_EQ(LoadMuxFile(path, *cfg), MuxLoadResult::Corrupted);
    EXPECT_EQ(std::memcmp(&before, cfg.get(), sizeof(MuxConfig)), 0);
  }
}

TEST_F(MuxFileTest, MissingFileCannotBeOpened) {
  MuxConfig cfg{};
  EXPECT_EQ(LoadMuxFile(dir_ / "absent.MUX", cfg), MuxLoadResult::CannotOpen);
}

TEST_F(MuxFileTest, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  const fs::path fifo = MakeFifo(dir_ / "fifo.MUX");
  MuxConfig cfg{};
  cfg.A.TransportStreamId = 77;
  MuxLoadResult loaded = MuxLoadResult::Loaded;
  // Opening a FIFO for reading blocks until a writer appears, so the load must reject it without
  // waiting.
  EXPECT_TRUE(ReturnsWithoutWaitingOn(fifo, [&] { loaded = LoadMuxFile(fifo, cfg); }));
  EXPECT_EQ(loaded, MuxLoadResult::CannotOpen);
  EXPECT_EQ(LoadMuxFile(dir_, cfg), MuxLoadResult::CannotOpen);
  // /dev/zero would read as endless zeros; it is refused like the folder.
  EXPECT_EQ(LoadMuxFile("/dev/zero", cfg), MuxLoadResult::CannotOpen);
  EXPECT_EQ(cfg.A.TransportStreamId, 77);
  // The window reads the port file at start-up: a FIFO there is ignored like an unreadable file.
  std::optional<int16_t> port = 1;
  EXPECT_TRUE(ReturnsWithoutWaitingOn(fifo, [&] { port = ReadPortFile(fifo); }));
  EXPECT_FALSE(port.has_value());
}

TEST_F(MuxFileTest, FailedSaveKeepsThePreviousFile) {
  const fs::path path = dir_ / "keep.MUX";
  Write(path, "previous contents");
  {
    const FullDiskAfter fullDisk(4096);
    EXPECT_FALSE(SaveMuxFile(path, *PatternedRecord()));
  }
  EXPECT_EQ(FileText(path), "previous contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << "no temporary file is left";
  // Nor can a file be saved into a folder that does not exist.
  EXPECT_FALSE(SaveMuxFile(dir_ / "missing" / "x.MUX", *PatternedRecord()));
}

TEST_F(MuxFileTest, AFailedRenameIsAFailedSave) {
  const fs::path folder = dir_ / "taken.MUX";
  fs::create_directory(folder);
  // A folder at the target makes the final rename fail after the temporary is written; the folder
  // stays and the temporary is gone.
  const auto result = SaveMuxFile(folder, *PatternedRecord());
  EXPECT_FALSE(result);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << "no temporary file is left";
}

TEST_F(MuxFileTest, ALinkPlantedBesideTheTargetIsNotFollowed) {
  const fs::path victim = dir_ / "victim";
  Write(victim, "not yours");
  // The save must not write through a link planted at a.MUX.saving: the victim keeps its text and
  // a.MUX ends up a regular file of full size.
  fs::create_symlink(victim, dir_ / "a.MUX.saving");
  ASSERT_TRUE(SaveMuxFile(dir_ / "a.MUX", *PatternedRecord()));
  EXPECT_TRUE(FileText(victim) == "not yours") << "the planted link's target was written";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "a.MUX")));
  EXPECT_EQ(fs::file_size(dir_ / "a.MUX"), 13880u);
}

TEST_F(MuxFileTest, TargetsThatAreNotRegularFilesAreLeftAsTheyAre) {
  const fs::path fifo = MakeFifo(dir_ / "fifo.MUX");
  EXPECT_FALSE(SaveMuxFile(fifo, *PatternedRecord()));
  EXPECT_TRUE(fs::is_fifo(fifo));
  // A character device of its own (the null device's numbers), where the test may make one.
  const fs::path device = dir_ / "null.MUX";
  // Making a device can need privilege; when mknod fails this part is skipped.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_FALSE(SaveMuxFile(device, *PatternedRecord()));
    EXPECT_TRUE(fs::is_character_file(device));
  }
  EXPECT_FALSE(WritePortFile(fifo, 3));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(MuxFileTest, AReplacedFileKeepsItsModeAndALinkedFileItsLink) {
  const fs::path path = dir_ / "mode.MUX";
  Write(path, "previous");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(SaveMuxFile(path, *PatternedRecord()));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A link to a record: the record it names is replaced, and the link still names it.
  const fs::path link = dir_ / "current.MUX";
  fs::create_symlink(path, link);
  // Saving through the link writes all 13880 zero bytes of MuxConfig{} into the linked file.
  ASSERT_TRUE(SaveMuxFile(link, MuxConfig{}));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileText(path), std::string(13880, '\0'));
}

TEST_F(MuxFileTest, PortFileIsTwoLittleEndianBytes) {
  const fs::path path = dir_ / "QR7710-4_CONFPORT.qr7";
  EXPECT_FALSE(ReadPortFile(path).has_value());
  ASSERT_TRUE(WritePortFile(path, 4));
  EXPECT_EQ(FileText(path), std::string("\x04\x00", 2));
  EXPECT_EQ(ReadPortFile(path), 4);
  Write(path, std::string("\x0c\x01", 2));
  // 0x0c then 0x01, read little-endian, give 0x010c, which is 268.
  EXPECT_EQ(ReadPortFile(path), 268);
  EXPECT_FALSE(WritePortFile(dir_ / "missing" / "port.qr7", 1));
}

}  // namespace
