// The emulated device's protocol without any I/O: loads, commands, the play-back stream and the
// fault modes that shape it.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/DeviceProtocol.h"
#include "image/PacketFramer.h"

namespace {

// Sending one of these makes the device stop play-back, or end a load that is still running.
const DevicePacket kStop = CommandPacket(CommandAction::Stop);
const DevicePacket kPlay = CommandPacket(CommandAction::PlayBack);
const DevicePacket kLoad = ControlPacket(ControlType::Load);

// Each byte after the sync byte is (seed + i) masked to the range 0 to 63, so tables from
// different seeds differ; for seed 1, byte 1 is 2 and byte 2 is 3.
DevicePacket Table(int seed) {
  DevicePacket packet{};
  packet[0] = kTsSync;
  for (std::size_t i = 1; i < kPacketSize; ++i) packet[i] = static_cast<uint8_t>((seed + i) & 0x3F);
  return packet;
}

// A header announcing `packets` packets and the tables after it.
std::vector<DevicePacket> Image(int packets) {
  // The header counts as one of the `packets`, so Image(5) is the header plus four tables, and the
  // size it announces covers all five packets.
  DevicePacket header = ControlPacket(ControlType::Header);
  const int size = packets * static_cast<int>(kPacketSize);
  // The announced byte size is stored low byte first, in bytes 7 and 8.
  header[7] = static_cast<uint8_t>(size & 0xFF);
  header[8] = static_cast<uint8_t>(size >> 8);
  std::vector<DevicePacket> image{header};
  for (int k = 1; k < packets; ++k) image.push_back(Table(k));
  return image;
}

std::vector<uint8_t> Flat(const std::vector<DevicePacket>& packets) {
  std::vector<uint8_t> bytes;
  for (const auto& p : packets) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// Feeds packets; the events that completed a load or dropped the line, counted.
struct Fed {
  int loads = 0;
  int drops = 0;
};
// Each event's two flags are added to the totals, so a packet that both completes a load and drops
// the line counts in both.
Fed Feed(DeviceProtocol& device, const std::vector<DevicePacket>& packets) {
  Fed fed;
  for (const auto& p : packets) {
    const ProtocolEvent event = device.OnPacket(p);
    fed.loads += event.loadCompleted;
    fed.drops += event.dropLine;
  }
  return fed;
}

std::vector<DevicePacket> Then(std::vector<DevicePacket> a, const std::vector<DevicePacket>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The next `count` bytes of play-back.
std::vector<uint8_t> Play(DeviceProtocol& device, std::size_t count) {
  // Chunks are taken whole, so the result can run past `count`. It stops short once play-back
  // ends, and is empty if the device is not playing.
  std::vector<uint8_t> bytes;
  while (bytes.size() < count && device.playing()) {
    const auto chunk = device.NextChunk();
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  }
  return bytes;
}

TEST(DeviceProtocolTest, ALoadStoresWhatTheHeaderAnnounces) {
  DeviceProtocol device(EmulatorFault::None, {});
  // Image(5) announces five packets, so Table(99) arrives after the load is already complete and
  // is not part of the stored image.
  const Fed fed = Feed(device, Then(Then({kLoad}, Image(5)), {Table(99)}));  // one packet too many
  EXPECT_EQ(fed.loads, 1);
  EXPECT_EQ(device.storedImage(), Flat(Image(5)));
}

TEST(DeviceProtocolTest, ACommandEndsALoadAndKeepsWhatArrived) {
  struct Case {
    const char* what;
    std::vector<DevicePacket> sent;
    std::vector<DevicePacket> stored;
  };
  const std::vector<DevicePacket> headerless = {Table(1), Table(2), Table(3)};
  const std::vector<DevicePacket> six = Image(6);
  // A six-packet image cut after its header and first table, so the Stop arrives four packets
  // before the announced size is reached.
  const std::vector<DevicePacket> cutShort(six.begin(), six.begin() + 2);
  // In the last case the second Load ends the headerless load, and its own image replaces what the
  // first load stored.
  const Case cases[] = {
      {"an image without a header", Then(Then({kLoad}, headerless), {kStop}), headerless},
      {"an interrupted image", Then(Then({kLoad}, cutShort), {kStop}), cutShort},
      {"a new load", Then(Then({kLoad}, headerless), Then({kLoad}, Image(2))), Image(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceProtocol device(EmulatorFault::None, {});
    Feed(device, c.sent);
    EXPECT_EQ(device.storedImage(), Flat(c.stored));
  }
}

TEST(DeviceProtocolTest, PlayBackRepeatsTheImageHeaderFirstUntilAStop) {
  // The constructor's second argument is an image that is already stored, so play-back can run
  // without a load first.
  DeviceProtocol device(EmulatorFault::None, Flat(Image(3)));
  EXPECT_FALSE(device.playing());
  Feed(device, {Table(7), kPlay});  // stray data outside a load is ignored
  // Two cycles of the three-packet image come back to back, and each one starts with its header.
  EXPECT_EQ(Play(device, 2 * 3 * kPacketSize), Flat(Then(Image(3), Image(3))));
  Play(device, kPacketSize);  // the header of the third cycle
  Feed(device, {kPlay});      // a second play-back command does not restart the cycle
  // The packet after the third header is the image's first table, which shows the cycle carried on
  // rather than starting over.
  EXPECT_EQ(Play(device, kPacketSize), Flat({Image(3)[1]}));
  Feed(device, {kStop});
  EXPECT_FALSE(device.playing());
}

TEST(DeviceProtocolTest, NothingStoredPlaysNothing) {
  DeviceProtocol device(EmulatorFault::None, {});
  Feed(device, {kPlay});
  EXPECT_FALSE(device.playing());
}

TEST(DeviceProtocolTest, FaultsShapeThePlayBack) {
  const std::vector<uint8_t> image = Flat(Image(4));
  const std::size_t cycle = image.size();
  {
    SCOPED_TRACE("silent");
    DeviceProtocol device(EmulatorFault::Silent, image);
    Feed(device, {kPlay});
    // Under this fault the play command never starts play-back, even though an image is stored.
    EXPECT_FALSE(device.playing());
  }
  {
    SCOPED_TRACE("doubled header");
    DeviceProtocol device(EmulatorFault::DoubledHeader, image);
    Feed(device, {kPlay});
    // The first cycle sends the header twice: one extra header packet ahead of the whole image.
    EXPECT_EQ(Play(device, cycle + kPacketSize), Flat(Then({Image(4)[0]}, Image(4))));
  }
  {
    SCOPED_TRACE("noise before each cycle");
    DeviceProtocol device(EmulatorFault::NoiseBeforeCycle, image);
    Feed(device, {kPlay});
    for (int c = 0; c < 2; ++c) {
      // Each call returns the noise and then one whole cycle, so whatever goes beyond `cycle`
      // bytes is the noise at the front.
      const std::vector<uint8_t> played = Play(device, cycle);
      ASSERT_GT(played.size(), cycle);
      const std::size_t noise = played.size() - cycle;
      // The noise holds neither sync byte, so a framer cannot take any of it for the start of a
      // packet.
      EXPECT_TRUE(std::none_of(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(noise),
                               [](uint8_t b) { return b == kTsSync || b == kControlSync; }));
      EXPECT_TRUE(std::equal(image.begin(), image.end(), played.begin() + static_cast<std::ptrdiff_t>(noise)));
    }
  }
  {
    SCOPED_TRACE("corrupted play-back");
    DeviceProtocol device(EmulatorFault::CorruptPlayback, image);
    Feed(device, {kPlay});
    std::vector<std::size_t> corrupted;
    for (int c = 0; c < 3; ++c) {
      const std::vector<uint8_t> played = Play(device, cycle);
      ASSERT_EQ(played.size(), cycle);
      std::vector<std::size_t> differences;
      for (std::size_t i = 0; i < cycle; ++i) {
        if (played[i] != image[i]) differences.push_back(i);
      }
      // Exactly one byte in each cycle differs from the stored image.
      ASSERT_EQ(differences.size(), 1u);
      EXPECT_GT(differences[0] % kPacketSize, 1u);  // sync and type stay, so the cycle frames
      corrupted.push_back(differences[0]);
    }
    // The position of the corrupted byte changes from one cycle to the next; the first two cycles
    // are compared.
    EXPECT_NE(corrupted[0], corrupted[1]);
  }
}

TEST(DeviceProtocolTest, LineDropsComeWhereTheFaultSays) {
  {
    SCOPED_TRACE("hang-up after a load");
    DeviceProtocol device(EmulatorFault::HangUpAfterLoad, {});
    std::vector<DevicePacket> load = Then({kLoad}, Image(4));
    // Every packet except the last is fed first, and none of them drops the line.
    const Fed before = Feed(device, std::vector<DevicePacket>(load.begin(), load.end() - 1));
    EXPECT_EQ(before.drops, 0);
    // The packet that completes the load also reports the hang-up, in the same event.
    const ProtocolEvent last = device.OnPacket(load.back());
    EXPECT_TRUE(last.loadCompleted);
    EXPECT_TRUE(last.dropLine);
  }
  {
    SCOPED_TRACE("link lost in the middle of a load");
    DeviceProtocol device(EmulatorFault::LinkLostMidLoad, {});
    const std::vector<DevicePacket> image = Image(10);
    Feed(device, {kLoad});
    int received = 0;
    // `received` also counts the packet that drops the line, so the link is lost on the fifth
    // image packet; the Load command before it is not counted.
    for (const auto& p : image) {
      ++received;
      if (device.OnPacket(p).dropLine) break;
    }
    EXPECT_EQ(received, 5);
  }
}

TEST(PacketFramerTest, NoiseIsDroppedAndPacketsComeOutWhole) {
  PacketFramer framer;
  std::vector<DevicePacket> out;
  const auto collect = [&](const DevicePacket& p) {
    out.push_back(p);
    return true;
  };
  // Three noise bytes come first, and two more sit between the table and the header packet; both
  // runs are dropped.
  std::vector<uint8_t> bytes = {0x01, 0x02, 0x03};
  const DevicePacket a = Table(1);
  const DevicePacket b = ControlPacket(ControlType::Header);
  bytes.insert(bytes.end(), a.begin(), a.end());
  bytes.insert(bytes.end(), {0x10, 0x20});
  bytes.insert(bytes.end(), b.begin(), b.end());
  // Fed in two pieces that split a packet.
  const auto half = static_cast<std::ptrdiff_t>(bytes.size() / 2);
  // The halfway split falls inside a packet, so the framer has to hold the partial bytes between
  // the two Feed calls.
  EXPECT_TRUE(framer.Feed(std::span(bytes).first(static_cast<std::size_t>(half)), collect));
  EXPECT_TRUE(framer.Feed(std::span(bytes).subspan(static_cast<std::size_t>(half)), collect));
  EXPECT_EQ(out, (std::vector<DevicePacket>{a, b}));

  // What completes the packet begun: a reader that asks for no more never takes the next packet's bytes.
  EXPECT_EQ(framer.missing(), kPacketSize);
  // The two noise bytes are skipped; the sync byte and the two bytes after it start a packet,
  // which leaves kPacketSize - 3 bytes still to come.
  EXPECT_TRUE(framer.Feed(std::vector<uint8_t>{0x10, 0x20, kTsSync, 0x01, 0x02}, collect));
  EXPECT_EQ(framer.missing(), kPacketSize - 3);
  // Exactly the missing bytes arrive, so the third packet is complete and the framer again needs a
  // whole packet.
  EXPECT_TRUE(framer.Feed(std::vector<uint8_t>(kPacketSize - 3, 0x05), collect));
  EXPECT_EQ(framer.missing(), kPacketSize);
  EXPECT_EQ(out.size(), 3u);

  // A callback that ends the line stops the feed.
  std::vector<uint8_t> two(a.begin(), a.end());
  two.insert(two.end(), b.begin(), b.end());
  int seen = 0;
  // The callback returns false on its first call, so Feed returns false and packet b, already in
  // the same bytes, is never handed over.
  EXPECT_FALSE(framer.Feed(two, [&](const DevicePacket&) { return ++seen < 1; }));
  EXPECT_EQ(seen, 1);
}

}  // namespace
