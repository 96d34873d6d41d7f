/*
 * Writes and reads the packet and section headers that every table shares. A builder calls
 * StartTablePacket, then BeginSection, which leaves section_length zero. It writes the table's
 * fields through the returned writer and ends with FinishSection, which patches the length and
 * sets the CRC. The readers check a packet with IsTablePacket and SectionIsWhole before
 * ReadSectionHead takes its head.
 */
#include "image/PsiSection.h"

#include <algorithm>
#include <cstdlib>

#include "image/Crc32.h"

void StartTablePacket(std::span<uint8_t> packet, int16_t pid, bool unitStart) {
  std::fill(packet.begin(), packet.end(), uint8_t{0xFF});
  ByteWriter w(packet);
  w.U8(kTsSync);
  w.U8(static_cast<uint8_t>((unitStart ? kUnitStart : 0) | ((pid >> 8) & 0x1F)));
  w.U8(static_cast<uint8_t>(pid & 0xFF));
  w.U8(kPayloadOnlyCc0);
  // Continuation packets carry no pointer_field, so their payload runs on from byte 4.
  if (unitStart) w.U8(0x00);
}

ByteWriter BeginSection(std::span<uint8_t> buffer, const SectionHead& head, uint8_t lengthFlags) {
  ByteWriter w(buffer, kSectionOffset);
  w.U8(head.tableId);
  w.U16(static_cast<uint16_t>(lengthFlags << 8));
  w.U16(head.extension);
  w.U8(static_cast<uint8_t>(kVersionByteBase | ((head.version & kMaxPsiVersion) << 1)));
  w.U8(head.number);
  w.U8(head.lastNumber);
  return w;
}

void FinishSection(std::span<uint8_t> buffer, const ByteWriter& body) {
  // section_length counts from after itself through the CRC: a writer stopped at 21 gives 21 + 4 -
  // 8 = 17.
  const std::size_t length = body.Position() + kCrcSize - (kSectionOffset + kSectionHeaderSize);
  if (length > kMaxSectionLength) std::abort();  // no table of the image comes near the 12-bit limit
  buffer[kSectionOffset + 1] = static_cast<uint8_t>((buffer[kSectionOffset + 1] & 0xF0) | ((length >> 8) & 0x0F));
  buffer[kSectionOffset + 2] = static_cast<uint8_t>(length & 0xFF);
  SetSectionCrc(buffer);
}

bool IsTablePacket(const PacketReader& packet, int16_t pid) {
  return packet.U8(0) == kTsSync && packet.U8(kTsPidAt + 1) == (pid & 0xFF);
}

bool SectionIsWhole(std::span<const uint8_t> buffer, uint8_t tableId) {
  return buffer.size() > kSectionOffset && buffer[kSectionOffset] == tableId && SectionCrcHolds(buffer);
}

SectionHead ReadSectionHead(ByteReader& section) {
  SectionHead head;
  head.tableId = section.U8();
  section.Skip(2);  // section_length: the readers bound it against the packet themselves
  head.extension = section.U16();
  head.version = (section.U8() >> 1) & kMaxPsiVersion;
  head.number = section.U8();
  head.lastNumber = section.U8();
  return head;
}
