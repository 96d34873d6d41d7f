/*
 * Checks that a lock file has one holder at a time, that the holder may take it again, that a
 * missing folder gives ENOENT and no lock, and that a link at the lock's name is refused.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "FileTestSupport.h"
#include "sys/LockFile.h"

namespace {

namespace fs = std::filesystem;

TEST(LockFileTest, OneHolderAtATime) {
  const TempDir temp;
  const fs::path& dir = temp.path();
  const fs::path path = dir / "transfer.lock";
  {
    // Held in an optional so reset() can destroy it mid-block, which must release the lock for the
    // second LockFile.
    std::optional<LockFile> first(std::in_place, path);
    LockFile second(path);
    ASSERT_TRUE(first->result());
    EXPECT_TRUE(first->TryLock());
    EXPECT_TRUE(first->TryLock()) << "held already";
    EXPECT_FALSE(second.TryLock());
    first.reset();
    EXPECT_TRUE(second.TryLock());
  }
  // No lock without its file; a link at the lock's name is not followed.
  LockFile missing(dir / "missing" / "transfer.lock");
  EXPECT_EQ(missing.result().error, ENOENT);
  EXPECT_FALSE(missing.TryLock());
  fs::create_symlink(dir / "elsewhere", dir / "planted.lock");
  // Refused with ELOOP, and the link's target must not be created by the attempt.
  EXPECT_EQ(LockFile(dir / "planted.lock").result().error, ELOOP);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

}  // namespace
