// Telling that an output path reaches one of the inputs, whatever way it is spelt.

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "FileTestSupport.h"
#include "sys/SameFile.h"

namespace {

namespace fs = std::filesystem;

TEST(SameFile, EverySpellingOfOneFileIsThatFile) {
  TempDir temp;
  const fs::path input = temp.path() / "in.MUX";
  WriteBytes(input, std::vector<uint8_t>{1, 2, 3});
  fs::create_symlink(input, temp.path() / "link.MUX");
  // A hard link shares the input's inode, unlike the symbolic link, which is followed.
  ASSERT_EQ(::link(input.c_str(), (temp.path() / "hard.MUX").c_str()), 0);
  fs::create_directory(temp.path() / "sub");

  // The last spelling goes through an existing subfolder and back up, so only what the path
  // reaches, not its text, can match it.
  for (const fs::path& spelling : {input, temp.path() / "link.MUX", temp.path() / "hard.MUX",
                                   temp.path() / "sub" / ".." / "in.MUX"})
    EXPECT_TRUE(NameSameFile(spelling, input)) << spelling;
}

TEST(SameFile, OtherAndMissingFilesAreNotTheInput) {
  TempDir temp;
  const std::vector<fs::path> inputs{temp.path() / "a.ts", temp.path() / "b.ts"};
  for (const fs::path& input : inputs) WriteBytes(input, std::vector<uint8_t>{7});
  fs::create_symlink(temp.path() / "nowhere", temp.path() / "dangling");

  EXPECT_FALSE(NameSameFile(temp.path() / "b.ts", inputs[0]));
  EXPECT_TRUE(NameSameFile(temp.path() / "b.ts", inputs[1]));
  for (const fs::path& input : inputs) {
    EXPECT_FALSE(NameSameFile(temp.path() / "c.ts", input));
    // A link to nothing matches no input, and neither does a missing name.
    EXPECT_FALSE(NameSameFile(temp.path() / "dangling", input));
  }
  // Two missing paths count as one when they spell the same place once ".." is resolved, though
  // "sub" does not exist in this folder.
  EXPECT_TRUE(NameSameFile(temp.path() / "new.ts", temp.path() / "sub" / ".." / "new.ts"));
  EXPECT_FALSE(NameSameFile(temp.path() / "new.ts", temp.path() / "other.ts"));
}

}  // namespace
