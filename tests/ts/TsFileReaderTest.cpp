#include "ts/TsFileReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CaptureBuilders.h"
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

// A stream's packets as a capture holds them: two PIDs and null packets, counters running, each
// numbered in its payload.
std::vector<DevicePacket> ReaderStreamPackets(int count) {
  std::vector<DevicePacket> packets;
  int counters[2] = {0, 0};
  for (int i = 0; i < count; ++i) {
    const int kind = i % 4;  // 0x100, 0x100, 0x101, null
    DevicePacket p = kind == 3 ? TsPacket(0x1FFF, 0) : TsPacket(kind < 2 ? 0x100 : 0x101, counters[kind / 2]++);
    p[4] = static_cast<uint8_t>(i);
    p[5] = static_cast<uint8_t>(i >> 8);
    packets.push_back(p);
  }
  return packets;
}

// How a case lays its packets out: 188 bytes, a 4-byte timestamp before each, 16 bytes after each.
enum class ReaderLayout { kPlain, kTimestamped, kReedSolomon };

// `packets` laid out after `lead` bytes, with `garbage` zero bytes written after packet `garbageAfter`.
// Timestamps begin with 0x47 (copy-permission bits 01, a clock of 0x07xxxxxx) and step 256 ticks a
// packet from a low byte 0x35: read from 4 bytes early, every packet has a sync byte and an
// adaptation_field_control, only on a new PID each time.
std::vector<uint8_t> LaidOut(const std::vector<DevicePacket>& packets, ReaderLayout layout, std::vector<uint8_t> lead,
                             std::size_t garbageAfter = SIZE_MAX, std::size_t garbage = 0) {
  std::vector<uint8_t> bytes = std::move(lead);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (layout == ReaderLayout::kTimestamped) {
      const uint32_t clock = 0x07'000035u + static_cast<uint32_t>(i) * 0x100u;
      bytes.insert(bytes.end(), {0x47, static_cast<uint8_t>(clock >> 16), static_cast<uint8_t>(clock >> 8),
                                 static_cast<uint8_t>(clock)});
    }
    bytes.insert(bytes.end(), packets[i].begin(), packets[i].end());
    if (layout == ReaderLayout::kReedSolomon) bytes.insert(bytes.end(), 16, 0x5A);
    if (i == garbageAfter) bytes.insert(bytes.end(), garbage, 0x00);
  }
  return bytes;
}

// Packets are found wherever in the file they begin, in their own phase, and nothing that only
// looks like them is taken for packets: each case hands out exactly its stream's packets (none for
// a file of 0x47 bytes, whose packets would all be reserved ones receivers discard), every other
// byte passed over.
TEST(TsFileReaderTest, PacketsAreFoundWhereTheyReallyStart) {
  const std::vector<DevicePacket> stream = ReaderStreamPackets(1500);
  const std::vector<uint8_t> zeros(250'000, 0x00);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::size_t stride;
    std::size_t packets;
    int64_t skipped;
  };
  const std::vector<Case> cases = {
      {"timestamps that begin with 0x47", LaidOut(stream, ReaderLayout::kTimestamped, {}), 192, stream.size(), 0},
      {"0x47 timestamps, garbage mid-way", LaidOut(stream, ReaderLayout::kTimestamped, {}, 700, 77), 192, stream.size(), 77},
      {"zeros before timestamped packets", LaidOut(stream, ReaderLayout::kTimestamped, zeros), 192, stream.size(), 250'000},
      {"zeros before Reed-Solomon packets", LaidOut(stream, ReaderLayout::kReedSolomon, zeros), 204, stream.size(), 250'000},
      {"zeros before plain packets", LaidOut(stream, ReaderLayout::kPlain, zeros), 188, stream.size(), 250'000},
      {"nothing but 0x47 bytes", std::vector<uint8_t>(300'000, 0x47), 188, 0, 300'000},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / "capture.ts";
    WriteBytes(path, c.bytes);
    TsFileReader reader(path);
    std::size_t packets = 0;
    for (auto p = reader.Next(); !p.empty(); p = reader.Next(), ++packets) {
      ASSERT_LT(packets, c.packets);
      ASSERT_TRUE(std::equal(p.begin(), p.end(), stream[packets].begin())) << "packet " << packets;
    }
    EXPECT_EQ(packets, c.packets);
    EXPECT_EQ(reader.packetStride(), c.stride);
    EXPECT_EQ(reader.skippedBytes(), c.skipped);
  }
}

}  // namespace
