/*
 * Checks the datagram reader and the RTP sequence counter against hand-built datagrams and number
 * runs. ReadDatagram sorts each datagram into bare packets, RTP or foreign, and for RTP it returns
 * the sequence number and the packets left after the header. The case table pairs each datagram
 * with the kind, packet count and sequence expected, and checks that the packets read match
 * freshly built ones byte for byte. A seeded random run checks that whatever is read stays inside
 * the datagram's own bytes. RtpSequence is fed numbers one at a time through Take, and its lost,
 * late and restart totals are compared at the end.
 */
#include "ts/UdpDatagram.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CaptureBuilders.h"
#include "UdpSender.h"

namespace {
// Each packet's PID is 0x100 plus its index, so two calls with the same count build identical
// packets for the comparison in the case loop.
std::vector<DevicePacket> Packets(int count) {
  std::vector<DevicePacket> packets;
  for (int i = 0; i < count; ++i) packets.push_back(TsPacket(0x100 + i, i));
  return packets;
}

std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, std::size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

struct DatagramCase {
  const char* what;
  std::vector<uint8_t> datagram;
  DatagramKind kind;
  int packets;
  std::optional<uint16_t> sequence;
};

TEST(UdpDatagramTest, TellsBarePacketsRtpAndAnythingElse) {
  const auto seven = Packets(7);
  const auto one = Packets(1);
  const auto eight = Packets(8);
  // More than seven bare packets is foreign, as is any length that is not a whole number of
  // packets. An RTP datagram of the header alone carries no packets and is foreign too. With one
  // packet and padding 1, offset 12 + kPacketSize is the final byte, the padding count. Offset 15
  // is the low byte of the extension length.
  const DatagramCase cases[] = {
      {"one bare packet", PlainDatagram(one), DatagramKind::kPlain, 1, {}},
      {"seven bare packets", PlainDatagram(seven), DatagramKind::kPlain, 7, {}},
      {"eight bare packets", PlainDatagram(eight), DatagramKind::kForeign, 0, {}},
      {"a bare packet without its sync byte", Changed(PlainDatagram(seven), 3 * kPacketSize, 0x48), DatagramKind::kForeign, 0, {}},
      {"a cut packet", Cut(PlainDatagram(seven), 7 * kPacketSize - 1), DatagramKind::kForeign, 0, {}},
      {"nothing", {}, DatagramKind::kForeign, 0, {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}, DatagramKind::kForeign, 0, {}},
      {"RTP", RtpDatagram(7, seven), DatagramKind::kRtp, 7, 7},
      {"RTP with CSRCs", RtpDatagram(65535, one, {.csrcs = 15}), DatagramKind::kRtp, 1, 65535},
      {"RTP with an extension", RtpDatagram(1, seven, {.extensionWords = 3}), DatagramKind::kRtp, 7, 1},
      {"RTP with padding", RtpDatagram(2, seven, {.padding = 4}), DatagramKind::kRtp, 7, 2},
      {"RTP with everything", RtpDatagram(3, one, {.csrcs = 2, .extensionWords = 1, .padding = 1}), DatagramKind::kRtp, 1, 3},
      {"RTP of another payload type", RtpDatagram(4, seven, {.payloadType = 96}), DatagramKind::kForeign, 0, {}},
      {"RTP version 1", Changed(RtpDatagram(5, one), 0, 0x40), DatagramKind::kForeign, 0, {}},
      {"RTP padding longer than the datagram", Changed(RtpDatagram(6, one, {.padding = 1}), 12 + kPacketSize, 0xFF),
       DatagramKind::kForeign, 0, {}},
      {"RTP padding of zero bytes", Changed(RtpDatagram(6, one, {.padding = 1}), 12 + kPacketSize, 0), DatagramKind::kForeign, 0, {}},
      {"RTP extension longer than the datagram", Changed(RtpDatagram(8, one, {.extensionWords = 1}), 15, 0xFF),
       DatagramKind::kForeign, 0, {}},
      {"RTP header alone", Cut(RtpDatagram(9, one), 12),
       DatagramKind::kForeign, 0, {}},
      {"RTP header cut short", Cut(RtpDatagram(9, one), 11),
       DatagramKind::kForeign, 0, {}},
  };
  for (const DatagramCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DatagramPackets read = ReadDatagram(c.datagram);
    EXPECT_EQ(read.kind, c.kind);
    // ASSERT rather than EXPECT, so that std::equal below never reads past a shorter result.
    ASSERT_EQ(read.packets.size(), c.packets * kPacketSize);
    EXPECT_EQ(read.sequence, c.sequence);
    if (c.packets > 0) {
      EXPECT_TRUE(std::equal(read.packets.begin(), read.packets.end(), PlainDatagram(Packets(c.packets)).begin()));
    }
  }
}

TEST(UdpDatagramTest, RandomBytesAreReadWithinTheDatagram) {
  // A fixed seed makes every run draw the same 20000 datagrams of 0 to 1399 bytes.
  std::mt19937 random(7710);
  std::vector<uint8_t> datagram;
  for (int round = 0; round < 20000; ++round) {
    datagram.resize(random() % 1400);
    for (uint8_t& byte : datagram) byte = static_cast<uint8_t>(random());
    // Odd rounds shape the first byte as the trailing comment says, and rounds 1, 5, 9 and so on
    // also set the second byte to 33, so many datagrams get past the first checks of the RTP
    // reader.
    if (!datagram.empty() && round % 2) datagram[0] = static_cast<uint8_t>(0x80 | (datagram[0] & 0x3F));  // RTP-like
    if (datagram.size() > 1 && round % 4 == 1) datagram[1] = 33;
    const DatagramPackets read = ReadDatagram(datagram);
    if (read.kind == DatagramKind::kForeign) {
      EXPECT_TRUE(read.packets.empty());
    } else {
      // Bare and RTP results must point into the datagram itself, which catches a header or
      // padding length read past its end.
      EXPECT_GE(read.packets.data(), datagram.data());
      EXPECT_LE(read.packets.data() + read.packets.size(), datagram.data() + datagram.size());
    }
  }
}

struct SequenceCase {
  const char* what;
  std::vector<uint16_t> sequence;
  int64_t lost;
  int64_t late;
  int64_t restarts = 0;
};

TEST(UdpDatagramTest, CountsTheRtpDatagramsTheNetworkLost) {
  // Traces: 10, 12, 20 loses 11 and 13 to 19, which is 8. 65534 then 1 loses 65535 and 0. In 1, 3,
  // 2, 4 the 2 is counted lost when 3 arrives and stays lost when it comes late. 102 to 45638 is a
  // step 20000 back once wrapped, so it counts as a restart, and 45640 to 45691 then loses 50. A
  // forward step of 32766 counts as a restart and loses nothing, while 1 to 3000 counts 2998 as
  // lost.
  const SequenceCase cases[] = {
      {"in order", {1, 2, 3, 4}, 0, 0},
      {"a gap", {1, 2, 5, 6}, 2, 0},
      {"two gaps", {10, 12, 20}, 8, 0},
      {"across the wrap", {65534, 65535, 0, 1}, 0, 0},
      {"a gap across the wrap", {65534, 1}, 2, 0},
      {"a repeat", {1, 2, 2, 3}, 0, 1},
      {"reordered", {1, 3, 2, 4}, 1, 1},
      {"the first number is any", {40000}, 0, 0},
      {"the largest gap counted", {1, 3000}, 2998, 0},
      {"a sender restarting 20000 back, then a real loss", {100, 101, 102, 45638, 45639, 45640, 45691}, 50, 0, 1},
      {"a jump of 32766 forward with nothing lost", {1, 32767, 32768, 32769}, 0, 0, 1},
      {"steps of 32767, never followed", {0, 32767, 65534, 32765, 65532}, 0, 2},
      {"a lone number far behind", {1000, 800, 1001, 1002}, 0, 0},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    RtpSequence sequence;
    for (const uint16_t number : c.sequence) sequence.Take(number);
    EXPECT_EQ(sequence.lost(), c.lost);
    EXPECT_EQ(sequence.late(), c.late);
    EXPECT_EQ(sequence.restarts(), c.restarts);
  }
}
}  // namespace
