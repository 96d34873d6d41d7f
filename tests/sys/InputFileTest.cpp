// Inputs are read only from regular files, never waited on, and only up to a bound.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "FileTestSupport.h"
#include "sys/InputFile.h"

namespace {

namespace fs = std::filesystem;

class InputFileTest : public testing::Test {
 protected:
  TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

// A bound below the file's size gives only its first bytes; an empty file is a success with no
// bytes.
TEST_F(InputFileTest, ReadsARegularFileUpToTheBound) {
  const fs::path path = dir_ / "ten";
  std::ofstream(path) << "0123456789";
  EXPECT_EQ(ReadInputFile(path, 4).bytes, (std::vector<uint8_t>{'0', '1', '2', '3'}));
  const InputBytes whole = ReadInputFile(path, 100);
  EXPECT_TRUE(whole.result);
  EXPECT_EQ(whole.bytes.size(), 10u);
  std::ofstream(dir_ / "empty");
  const InputBytes empty = ReadInputFile(dir_ / "empty", 100);
  EXPECT_TRUE(empty.result);
  EXPECT_TRUE(empty.bytes.empty());
}

TEST_F(InputFileTest, WhatIsNotARegularFileIsRefusedWithItsCause) {
  const fs::path fifo = MakeFifo(dir_ / "fifo");
  struct Case {
    const char* what;
    fs::path path;
    int error;
  };
  // /dev/zero never ends, so it must be refused for not being a regular file instead of being read
  // up to the bound.
  const Case cases[] = {
      {"FIFO", fifo, FileResult::kNotRegularFile},
      {"endless device", "/dev/zero", FileResult::kNotRegularFile},
      {"folder", dir_, EISDIR},
      {"missing", dir_ / "missing", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputBytes input;
    // Every case, not only the FIFO itself, must come back without waiting, with its cause and no
    // bytes.
    EXPECT_TRUE(ReturnsWithoutWaitingOn(fifo, [&] { input = ReadInputFile(c.path, 1 << 20); }));
    EXPECT_EQ(input.result.error, c.error);
    EXPECT_TRUE(input.bytes.empty());
  }
}

}  // namespace
