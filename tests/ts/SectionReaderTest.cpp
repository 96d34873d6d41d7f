/*
 * Checks how SectionReader rebuilds PSI sections from packets of one PID. Sections reach the
 * callback only whole, and each one lost to a failed CRC, a counter gap, a cut or a repeated
 * counter on different bytes is counted in damaged(). A packet repeated exactly is passed over
 * without damage, and several sections in one payload each come out.
 */
#include "ts/SectionReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "CaptureBuilders.h"
#include "image/PsiSection.h"
#include "image/TsHeader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A PMT long enough to span three packets.
Bytes LongPmt(uint16_t program) {
  // PCR PID 0x100 with its reserved bits and empty program info, then 5-byte stream entries until
  // the body reaches 400 bytes (80 entries, 404 bytes), more than two packets' payloads hold.
  Bytes body{0xE1, 0x00, 0xF0, 0x00};
  for (int pid = 0x101; body.size() < 400; ++pid) body.insert(body.end(), {0x04, 0xE1, static_cast<uint8_t>(pid), 0xF0, 0x00});
  return LongSection(kPmtTableId, program, body);
}

Bytes Pointed(const Bytes& sections) {
  // A pointer_field of 0: the section starts right after it.
  Bytes payload{0x00};
  payload.insert(payload.end(), sections.begin(), sections.end());
  return payload;
}

struct Outcome {
  std::vector<Bytes> sections;
  int64_t damaged = 0;
};

Outcome Read(const std::vector<DevicePacket>& packets) {
  SectionReader reader;
  Outcome outcome;
  for (const DevicePacket& p : packets)
    reader.Push(p, [&](std::span<const uint8_t> s) { outcome.sections.emplace_back(s.begin(), s.end()); });
  outcome.damaged = reader.damaged();
  return outcome;
}

TEST(SectionReader, DamageIsCountedAndNeverHandedOn) {
  const Bytes first = LongPmt(1), second = LongPmt(2);
  auto twice = PsiPackets(0x100, Pointed(first));
  for (DevicePacket p : PsiPackets(0x100, Pointed(second))) {
    // The second section's packets go on counting from 3, so all six look like one unbroken
    // stream.
    SetContinuity(p, static_cast<int>(twice.size()));
    twice.push_back(p);
  }
  ASSERT_EQ(twice.size(), 6u);

  struct Case {
    const char* what;
    std::vector<DevicePacket> packets;
    std::size_t whole;
    int64_t damaged;
  };
  auto badCrc = twice;
  // One bit flipped inside the first section: its CRC fails, and the second still comes out.
  badCrc[1][100] ^= 0x01;
  auto lost = twice;
  lost.erase(lost.begin() + 1);  // the counter skips inside the first section
  auto cut = twice;
  cut.erase(cut.begin() + 2);  // the first section's last packet: the next start cuts it
  // Counters renumbered after the removal so no gap shows; the first section is lost only because
  // the second starts.
  for (std::size_t i = 2; i < cut.size(); ++i) SetContinuity(cut[i], static_cast<int>(i));
  auto sentTwice = twice;
  sentTwice.insert(sentTwice.begin() + 1, twice[1]);
  auto sameCounterOtherBytes = twice;
  // A repeat of packet 1's counter with one byte changed is damage, not a repeat to pass over.
  sameCounterOtherBytes.insert(sameCounterOtherBytes.begin() + 2, twice[1]);
  sameCounterOtherBytes[2][50] ^= 0x01;
  const std::vector<Case> cases{
      {"whole", twice, 2, 0},
      {"CRC fails", badCrc, 1, 1},
      {"a packet lost inside", lost, 1, 1},
      {"cut by the next section's start", cut, 1, 1},
      {"a packet sent twice", sentTwice, 2, 0},
      {"a counter repeated on other bytes", sameCounterOtherBytes, 1, 1},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Read(c.packets);
    EXPECT_EQ(outcome.sections.size(), c.whole) << c.what;
    EXPECT_EQ(outcome.damaged, c.damaged) << c.what;
    // Whatever comes out must equal one of the two sections built, byte for byte.
    for (const Bytes& s : outcome.sections) EXPECT_TRUE(s == first || s == second) << c.what;
  }
}

TEST(SectionReader, SeveralSectionsInOnePacketEachComeOut) {
  const Bytes a = LongSection(kPatTableId, 1, Bytes{0, 1, 0xE1, 0});
  const Bytes b = LongSection(kPatTableId, 2, Bytes{0, 2, 0xE1, 1});
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  const Outcome outcome = Read(PsiPackets(0, Pointed(both)));
  ASSERT_EQ(outcome.sections.size(), 2u);
  EXPECT_EQ(outcome.sections[0], a);
  EXPECT_EQ(outcome.sections[1], b);
  EXPECT_EQ(outcome.damaged, 0);
}

}  // namespace
