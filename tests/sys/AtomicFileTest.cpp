// Whole-or-nothing file replacement under the faults a user's disk and folders can hold.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "sys/AtomicFile.h"
#include "sys/TemporaryFiles.h"

namespace {

namespace fs = std::filesystem;

// Bytes that depend only on their index (13 times i plus 1, kept to the low 8 bits, so index 20
// gives 261, stored as 5), so a fresh call of the same size is what a read of the written file
// must equal.
std::vector<uint8_t> Pattern(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  return bytes;
}

// Each test gets its own temporary folder, so counting its entries shows whether a write left a
// temporary file behind.
class AtomicFileTest : public testing::Test {
 protected:

  std::size_t EntriesInFolder() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  TempDir temp_;
  // Must stay declared after temp_: members are initialised in declaration order, and the
  // reference would otherwise bind to a folder not yet made.
  const fs::path& dir_ = temp_.path();
};

TEST_F(AtomicFileTest, ANewFileGetsTheBytesAndTheUsualMode) {
  // The umask is fixed at 022 for this write alone and put back at once; 0644 is what this mask
  // leaves of 0666.
  const mode_t mask = ::umask(022);
  const FileResult result = WriteFileAtomically(dir_ / "new.bin", Pattern(5000));
  ::umask(mask);
  ASSERT_TRUE(result) << result.Reason();
  EXPECT_EQ(ReadBytes(dir_ / "new.bin"), Pattern(5000));
  EXPECT_EQ(fs::status(dir_ / "new.bin").permissions(), static_cast<fs::perms>(0644));
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(AtomicFileTest, AFullDiskLeavesThePreviousFileWholeAndSaysWhy) {
  const fs::path path = dir_ / "old.bin";
  std::ofstream(path) << "previous";
  FileResult result;
  {
    // The limit holds only inside this block; writing 1000 bytes past a limit of 100 must fail
    // with EFBIG, keep the old text and leave no temporary file.
    const FullDiskAfter fullDisk(100);
    result = WriteFileAtomically(path, Pattern(1000));
  }
  EXPECT_EQ(result.error, EFBIG);
  EXPECT_EQ(result.Reason(), "File too large");
  EXPECT_EQ(FileText(path), "previous");
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(AtomicFileTest, ARenameThatFailsIsReportedAndCleanedUp) {
  const fs::path path = dir_ / "target";
  AtomicFileWriter writer(path);
  ASSERT_TRUE(writer.Write(Pattern(10)));
  // A folder now stands at the target after the bytes were written, so only the final rename can
  // fail; the folder must end as the one entry.
  fs::create_directory(path);  // appears while the file is being written
  const FileResult result = writer.Commit();
  EXPECT_EQ(result.error, EISDIR);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(AtomicFileTest, TargetsThatCannotBeReplacedAreRefusedBeforeAnyWrite) {
  const fs::path fifo = MakeFifo(dir_ / "fifo");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  struct Case {
    const char* what;
    fs::path target;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {"FIFO", fifo, FileResult::kNotRegularFile, "not a regular file"},
      {"folder", dir_ / "folder", EISDIR, "Is a directory"},
      {"link to nothing", dir_ / "dangling", ENOENT, "No such file or directory"},
      {"missing folder", dir_ / "missing" / "file", ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtomicFileWriter writer(c.target);
    EXPECT_FALSE(writer.Write(Pattern(10)));
    const FileResult result = writer.Commit();
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.Reason(), c.reason);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  // Only the FIFO, the folder and the link: no temporary file, and nothing made at the link's
  // target or in the missing folder.
  EXPECT_EQ(EntriesInFolder(), 3u);
  // A character device of the test's own (the null device's numbers), where it may make one.
  const fs::path device = dir_ / "null";
  // Making a device node usually needs privilege; when mknod fails this part is skipped, not
  // failed.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_EQ(WriteFileAtomically(device, Pattern(10)).error, FileResult::kNotRegularFile);
    EXPECT_TRUE(fs::is_character_file(device));
  }
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAndALinkStays) {
  const fs::path file = dir_ / "file";
  std::ofstream(file) << "previous";
  fs::permissions(file, static_cast<fs::perms>(0604));
  const fs::path link = dir_ / "link";
  fs::create_symlink("file", link);
  // Writing through the link replaces the file it names: the link stays a link and the file keeps
  // its 0604, not a new file's mode.
  ASSERT_TRUE(WriteFileAtomically(link, Pattern(300)));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(file), Pattern(300));
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0604));
  EXPECT_EQ(EntriesInFolder(), 2u);
}

TEST_F(AtomicFileTest, AnAbandonedWriteLeavesNothingBehind) {
  const fs::path path = dir_ / "file";
  std::ofstream(path) << "previous";
  {
    AtomicFileWriter writer(path);
    ASSERT_TRUE(writer.Write(Pattern(100)));
    // While the writer is open its temporary file sits beside the original; leaving the block
    // without Commit removes it.
    EXPECT_EQ(EntriesInFolder(), 2u);
  }
  EXPECT_EQ(FileText(path), "previous");
  EXPECT_EQ(EntriesInFolder(), 1u);
}

// A process ended by a signal mid-write removes its temporary files on the way out, as many writers as
// are open, and still ends by that signal.
TEST_F(AtomicFileTest, ASignalThatEndsTheProcessRemovesTheTemporaryFiles) {
  const fs::path path = dir_ / "file";
  std::ofstream(path) << "previous";
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal);
    // Each signal gets a fresh child, so only the child ends and the parent can see how; the
    // handlers are set up before either writer opens.
    const pid_t child = fork();
    if (child == 0) {
      RemoveTemporaryFilesOnSignals();
      AtomicFileWriter first(path);
      AtomicFileWriter second(dir_ / "other");
      first.Write(Pattern(100));
      second.Write(Pattern(100));
      ::raise(signal);
      _exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by that same signal, not by an exit code, shows the files were removed and the signal
    // then took its usual effect.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(FileText(path), "previous");
    // One entry: the old file untouched, no temporary file and no "other" file.
    EXPECT_EQ(EntriesInFolder(), 1u);
  }
}

}  // namespace
