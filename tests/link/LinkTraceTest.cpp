// The link trace: what each packet is called, the line it gets, the file it goes to, and the link
// telling the trace of every packet each way, in order.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "LinkTestSupport.h"
#include "image/ControlPackets.h"
#include "image/Nit.h"
#include "image/Pat.h"
#include "image/Pmt.h"
#include "image/PsiSection.h"
#include "image/Sdt.h"
#include "link/LinkTrace.h"
#include "link/PacketKind.h"
#include "link/ReceiveRing.h"
#include "link/Ser350.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// FileText returns the whole file, which is split on line breaks; a trailing break adds no empty
// entry, and a last line without one still counts.
std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream text(FileText(path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The words of a trace line: time, direction, then the kind and the bytes.
struct TraceLine {
  double ms = 0;
  std::string direction;
  std::string rest;
};

// The >> reads skip the leading spaces of the right-aligned time. std::ws drops the padding before
// the kind, so rest starts with the kind and runs on through the hex bytes. That is why the tests
// match kinds as prefixes with rfind(x, 0) == 0.
TraceLine Parse(const std::string& line) {
  TraceLine parsed;
  std::istringstream words(line);
  words >> parsed.ms >> parsed.direction;
  std::getline(words >> std::ws, parsed.rest);
  return parsed;
}

// Each case is built either by the builders the link uses or as a copy with one byte overwritten.
// The namer therefore has to tell kinds apart from bytes alone.
TEST(PacketKindTest, NamesEveryPacketOfTheLinkFromItsBytes) {
  auto cfg = TestConfig(50);  // two PAT sections, SDT continuations
  // The second program of input A gets no PMT, which is the state the "PMT program 2 on null PID"
  // case expects.
  cfg->A.Programs[1].GeneratePmt = 0;
  const std::vector<DevicePacket> pat = BuildPat(*cfg, 7);
  const std::vector<DevicePacket> sdt = BuildSdt(*cfg);
  ASSERT_EQ(pat.size(), 2u);
  ASSERT_GE(sdt.size(), 2u);
  // A copy of the first PAT packet with its PID byte changed. Its section bytes still read as a
  // PAT, so the name has to follow the PID.
  DevicePacket otherTs = pat[0];
  otherTs[kTsPidAt] = 0x41;  // PID 0x0100 with the PAT's section
  // Each "unknown" packet is a known one whose type byte holds a value the namer has no word for.
  // The kind then falls back to its family and that byte in hex; for example, action byte 0x42
  // gives "command 0x42".
  DevicePacket unknownCommand = CommandPacket(CommandAction::Stop);
  unknownCommand[kCommandActionOffset] = 0x42;
  DevicePacket unknownMap = BuildInputMapPacket(*cfg, 0);
  unknownMap[kMapInputIndexOffset] = 0x3C;
  DevicePacket unknownControl = ControlPacket(ControlType::Load);
  unknownControl[1] = 0x09;
  // A packet whose first byte is 0x00, which matches none of the sync bytes, is named for that
  // alone.
  DevicePacket noSync = TestPacket(0x00, 1);

  const struct {
    DevicePacket packet;
    const char* kind;
  } cases[] = {
      {CommandPacket(CommandAction::Stop), "command stop"},
      {CommandPacket(CommandAction::PlayBack), "command play-back"},
      {unknownCommand, "command 0x42"},
      {ControlPacket(ControlType::Load), "load"},
      {BuildHeaderPacket(2256, ComputePacing("38000000", true)), "header 2256 bytes"},
      {BuildInputMapPacket(*cfg, 0), "map input 1"},
      {BuildInputMapPacket(*cfg, 7), "map input 8"},
      {BuildSpareMapPacket(), "spare map"},
      {unknownMap, "map 0x3C"},
      {BuildPcrPacket(*cfg), "PCR lists"},
      {unknownControl, "control 0x09"},
      {pat[0], "PAT version 7 section 1/2"},
      {pat[1], "PAT version 7 section 2/2"},
      {BuildPat(*TestConfig(3), 0)[0], "PAT version 0"},
      {BuildNit(*cfg), "NIT"},
      {sdt[0], "SDT"},
      {sdt[1], "SDT continuation"},
      {BuildPmt(*cfg, 0), "PMT program 1"},
      {BuildPmt(*cfg, 1), "PMT program 2 on null PID"},
      {otherTs, "TS PID 0x0100"},
      {noSync, "no sync byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(PacketKind(c.packet), c.kind);
}

// The time is in milliseconds with three decimals, right-aligned to eleven characters. For
// example, 1234567 us gives "1234.567" after four spaces. Two hours, 7200000.000 ms, fills all
// eleven characters, so no space precedes it. The direction and the kind are padded to fixed
// widths, and the first sixteen bytes follow in lowercase hex.
TEST(LinkTraceLineTest, SaysTimeDirectionKindAndFirstBytes) {
  const DevicePacket stop = CommandPacket(CommandAction::Stop);
  EXPECT_EQ(LinkTraceLine(LinkDirection::Sent, stop, 1234567us),
            "   1234.567 out  command stop           b8 00 00 00 00 00 00 ff 1f 00 00 00 00 00 00 00");
  EXPECT_EQ(LinkTraceLine(LinkDirection::Received, ControlPacket(ControlType::Load), 5us),
            "      0.005 in   load                   b8 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(LinkTraceLine(LinkDirection::Dropped, stop, 2h).substr(0, 17), "7200000.000 drop ");
}

class LinkTraceFileTest : public ::testing::Test {
 protected:
  fs::path Path(const char* name) const { return temp_.path() / name; }
  TempDir temp_;
};

// Both runs open the same path. Each opening writes its own title line, and the second appends
// instead of truncating, so the file ends as title, record, title, record.
TEST_F(LinkTraceFileTest, StartsWithItsTitleAndAppendsToAnEarlierTrace) {
  const fs::path path = Path("link.trace");
  std::string why;
  for (const char* purpose : {"first run", "second run"}) {
    const auto trace = LinkTrace::Open(path, purpose, why);
    ASSERT_TRUE(trace) << why;
    trace->Record(LinkDirection::Sent, ControlPacket(ControlType::Load), std::chrono::steady_clock::now());
    // WriteResult is true while no write to the file has failed.
    EXPECT_TRUE(trace->WriteResult());
  }
  const std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind(std::string(kLinkTraceTitle) + ": first run, started ", 0), 0u) << lines[0];
  EXPECT_EQ(Parse(lines[1]).rest.rfind("load ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(std::string(kLinkTraceTitle) + ": second run, started ", 0), 0u) << lines[2];
}

// A file that is not a trace is never written to: a record named by mistake stays whole.
TEST_F(LinkTraceFileTest, RefusesWhatCannotTakeATraceAndLeavesItAlone) {
  // The bytes do not begin with the trace title, so Open must refuse the file without truncating
  // or appending to it.
  const std::vector<uint8_t> record = {'M', 'U', 'X', 0, 1, 2};
  WriteBytes(Path("config.MUX"), record);
  fs::create_directory(Path("folder"));
  MakeFifo(Path("fifo"));
  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {Path("config.MUX"), "not a link trace; it is left as it is"},
      {Path("folder"), "Is a directory"},
      {Path("fifo"), "not a regular file"},
      {Path("missing") / "link.trace", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    std::shared_ptr<LinkTrace> trace;
    // Opening a FIFO for writing blocks until a reader appears. Each Open is therefore run under
    // ReturnsWithoutWaitingOn with the FIFO path, including the cases that do not touch it.
    EXPECT_TRUE(ReturnsWithoutWaitingOn(Path("fifo"), [&] { trace = LinkTrace::Open(c.path, "test", why); }));
    EXPECT_FALSE(trace);
    EXPECT_EQ(why, c.why);
  }
  EXPECT_EQ(ReadBytes(Path("config.MUX")), record);
}

// Room is left for only part of a line. The cut-off line stays in the file, the error is kept, and
// once the limit is lifted a later Record still writes nothing.
TEST_F(LinkTraceFileTest, AWriteThatFailsIsKeptAndEndsTheTrace) {
  std::string why;
  const auto trace = LinkTrace::Open(Path("link.trace"), "test", why);
  ASSERT_TRUE(trace) << why;
  const auto size = fs::file_size(Path("link.trace"));
  {
    // The limit lasts only for this block; the second Record runs with room to spare.
    FullDiskAfter full(size + 40);  // room for part of a line
    trace->Record(LinkDirection::Sent, ControlPacket(ControlType::Load), std::chrono::steady_clock::now());
  }
  trace->Record(LinkDirection::Sent, ControlPacket(ControlType::Load), std::chrono::steady_clock::now());
  // The kept error is the one from the write that failed, not from the later Record that never
  // wrote.
  EXPECT_EQ(trace->WriteResult().error, EFBIG);
  EXPECT_EQ(fs::file_size(Path("link.trace")), size + 40) << "written to after the failure";
}

// The test's own end of the pseudo-terminal plays the device; the trace is the link's only witness.
class LinkTracingTest : public HandPlayedDeviceTest {
 protected:
  // The ring is emptied before the trace is opened, so the packets the tests take are only the
  // ones they write. The ring-full test needs it to start empty, so that its count of drops comes
  // out exactly.
  void SetUp() override {
    HandPlayedDeviceTest::SetUp();
    // If the base SetUp failed, pty may be null, and nothing more is set up.
    if (HasFatalFailure()) return;
    DiscardReceivedPackets(link);
    std::string error;
    trace = LinkTrace::Open(folder.dir() / "link.trace", "test", error);
    ASSERT_TRUE(trace) << error;
  }
  // The trace's lines after its title, once `count` of them are there (or after three seconds).
  std::vector<TraceLine> TracedLines(std::size_t count) const {
    std::vector<std::string> lines;
    // The loop polls every 10 ms for up to 300 rounds, which is three seconds. It waits for count
    // + 1 lines because the first line is the title.
    for (int wait = 0; wait < 300 && lines.size() < count + 1; ++wait) {
      std::this_thread::sleep_for(10ms);
      lines = Lines(folder.dir() / "link.trace");
    }
    std::vector<TraceLine> parsed;
    for (std::size_t i = 1; i < lines.size(); ++i) parsed.push_back(Parse(lines[i]));
    return parsed;
  }

  ConfigFolder folder{link};
  std::shared_ptr<LinkTrace> trace;
};

TEST_F(LinkTracingTest, EveryPacketEachWayGetsALineInOrder) {
  {
    // The trace is attached only for this block. The Stop sent after the block ends must not
    // appear, which is why exactly four lines are expected.
    ScopedLinkTrace tracing(link, trace);
    link.SendPacket(CommandPacket(CommandAction::Stop));
    link.SendPacket(ControlPacket(ControlType::Load));
    std::vector<uint8_t> played;
    // Both packets go out as one run of bytes, so the reader has to split them into two packets
    // itself.
    for (const DevicePacket& p : {CommandPacket(CommandAction::PlayBack), BuildSpareMapPacket()})
      played.insert(played.end(), p.begin(), p.end());
    WriteAll(pty->master(), played);
    DevicePacket got;
    // Taking both packets inside the block makes sure they were received while the trace was still
    // attached.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(TakePacketWithin(link, got, 3000ms));
  }
  link.SendPacket(CommandPacket(CommandAction::Stop));  // after the trace has ended

  const std::vector<TraceLine> lines = TracedLines(4);
  ASSERT_EQ(lines.size(), 4u);
  const char* expected[][2] = {
      {"out", "command stop "}, {"out", "load "}, {"in", "command play-back "}, {"in", "spare map "}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].direction, expected[i][0]);
    EXPECT_EQ(lines[i].rest.rfind(expected[i][1], 0), 0u) << lines[i].rest;
    if (i > 0) {
      // Times never go backwards from one line to the next, across both directions.
      EXPECT_GE(lines[i].ms, lines[i - 1].ms);
    }
  }
  // The first received line is checked to carry a time of at least 1000 ms. The message ties this
  // to the reader's start delay.
  EXPECT_GE(lines[2].ms, 1000.0) << "received before the reader's start delay";
  EXPECT_TRUE(messages.texts().empty());
}

// Packets that find the ring full are traced as received and then as dropped.
TEST_F(LinkTracingTest, PacketsTheFullRingDropsAreTracedAsDropped) {
  ScopedLinkTrace tracing(link, trace);
  // The ring holds one packet fewer than it has slots, so kReceiveRingSlots + 1 packets written
  // into the empty ring leave exactly two that are dropped.
  const int sent = static_cast<int>(kReceiveRingSlots) + 1;  // the ring holds one fewer than its slots
  std::vector<uint8_t> bytes;
  for (int i = 0; i < sent; ++i) {
    const DevicePacket p = TestPacket(kTsSync, i);
    bytes.insert(bytes.end(), p.begin(), p.end());
  }
  const uint32_t droppedBefore = link.DroppedPackets();
  WriteAll(pty->master(), bytes);
  // All sent packets get an "in" line each, and the two dropped ones also get a "drop" line each.
  const std::vector<TraceLine> lines = TracedLines(static_cast<std::size_t>(sent) + 2);
  EXPECT_EQ(link.DroppedPackets() - droppedBefore, 2u);
  const auto count = [&lines](const char* direction) {
    return std::count_if(lines.begin(), lines.end(),
                         [direction](const TraceLine& l) { return l.direction == direction; });
  };
  EXPECT_EQ(count("in"), sent);
  EXPECT_EQ(count("drop"), 2);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back().direction, "drop");
  EXPECT_EQ(lines[lines.size() - 2].direction, "in");
  // Each drop line follows the "in" line of the same packet, with the same kind and bytes.
  EXPECT_EQ(lines.back().rest, lines[lines.size() - 2].rest) << "the drop names the packet just received";
}

}  // namespace
