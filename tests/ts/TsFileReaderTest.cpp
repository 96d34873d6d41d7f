#include "ts/TsFileReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FileTestSupport.h"

namespace {

// What a reader handed out: each packet's bytes with the bytes skipped once it was given.
struct Taken {
  std::vector<uint8_t> bytes;
  int64_t skippedAfter;
  bool operator==(const Taken&) const = default;
};

// `packets` packets of `stride` bytes (the packet first, or the 4-byte timestamp first at 192),
// each numbered in its payload, with `garbage` bytes of no sync byte written after packet `garbageAfter`.
std::vector<uint8_t> Capture(int packets, std::size_t stride, int garbageAfter, std::size_t garbage) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < packets; ++i) {
    std::vector<uint8_t> packet(stride, 0xA5);
    const std::size_t at = stride == 192 ? 4 : 0;
    packet[at] = kTsSync;
    packet[at + 1] = 0x01;
    packet[at + 4] = static_cast<uint8_t>(i);
    packet[at + 5] = static_cast<uint8_t>(i >> 8);
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    if (i == garbageAfter) bytes.insert(bytes.end(), garbage, 0x00);
  }
  return bytes;
}

std::vector<Taken> OneByOne(const std::filesystem::path& path) {
  TsFileReader reader(path);
  std::vector<Taken> taken;
  for (auto p = reader.Next(); !p.empty(); p = reader.Next()) taken.push_back({{p.begin(), p.end()}, reader.skippedBytes()});
  return taken;
}

std::vector<Taken> ByRuns(const std::filesystem::path& path, std::size_t& longestRun) {
  TsFileReader reader(path);
  std::vector<Taken> taken;
  longestRun = 0;
  for (auto run = reader.NextRun(); !run.empty(); run = reader.NextRun()) {
    EXPECT_EQ(run.size() % kPacketSize, 0u);
    longestRun = std::max(longestRun, run.size() / kPacketSize);
    for (std::size_t at = 0; at + kPacketSize <= run.size(); at += kPacketSize)
      taken.push_back({{run.begin() + static_cast<std::ptrdiff_t>(at), run.begin() + static_cast<std::ptrdiff_t>(at + kPacketSize)},
                       reader.skippedBytes()});
  }
  return taken;
}

// Runs of packets hand out the packets Next() gives one by one, with the same bytes skipped before
// each, across block ends, garbage and every packet size; plain captures in runs of many packets.
TEST(TsFileReaderTest, RunsGiveThePacketsNextGivesOneByOne) {
  struct Case {
    std::string name;
    std::size_t stride;
    int packets;
    int garbageAfter;
    std::size_t garbage;
    bool longRuns;
  };
  const std::vector<Case> cases = {
      {"plain, several blocks", 188, 2500, -1, 0, true},
      {"garbage mid-block", 188, 1700, 100, 77, true},
      {"garbage at a block's end", 188, 1700, 1023, 5, true},
      {"a packet's worth and more of garbage", 188, 1700, 900, 400, true},
      {"a cut packet at the end", 188, 600, 599, 100, true},
      {"Reed-Solomon bytes", 204, 1200, 300, 9, false},
      {"timestamps", 192, 1200, 700, 3, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / "capture.ts";
    WriteBytes(path, Capture(c.packets, c.stride, c.garbageAfter, c.garbage));
    const std::vector<Taken> expected = OneByOne(path);
    EXPECT_GE(expected.size(), static_cast<std::size_t>(c.packets - 1));
    std::size_t longestRun = 0;
    EXPECT_EQ(ByRuns(path, longestRun), expected);
    if (c.longRuns) EXPECT_GT(longestRun, 100u);
    else EXPECT_EQ(longestRun, 1u);
  }
}

}  // namespace
