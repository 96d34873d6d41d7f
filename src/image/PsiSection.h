#pragma once
// What every table packet shares: the transport-stream header with its pointer_field, the section
// header up to last_section_number, and the CRC at the end of the section. Both directions: the
// builders write these fields and the readers take them back from the same places.

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/ByteWriter.h"
#include "image/DevicePacket.h"
#include "image/PacketReader.h"

inline constexpr int16_t kPatPid = 0x0000;
inline constexpr int16_t kNitPid = 0x0010;
inline constexpr int16_t kSdtPid = 0x0011;
inline constexpr int16_t kNullPid = 0x1FFF;

inline constexpr uint8_t kPatTableId = 0x00;
inline constexpr uint8_t kPmtTableId = 0x02;
inline constexpr uint8_t kNitActualTableId = 0x40;
inline constexpr uint8_t kSdtActualTableId = 0x42;

// section_syntax_indicator 1, then '0' (PSI) or reserved_future_use '1' (DVB SI), reserved '11'.
inline constexpr uint8_t kPsiLengthFlags = 0xB0;
inline constexpr uint8_t kSiLengthFlags = 0xF0;
// reserved '11', version_number, current_next_indicator 1.
inline constexpr uint8_t kVersionByteBase = 0xC1;
inline constexpr int kMaxPsiVersion = 31;  // version_number is five bits

inline constexpr std::size_t kTsPidAt = 1;  // the PID's two bytes, after the sync byte
inline constexpr std::size_t kTsHeaderSize = 4;
inline constexpr std::size_t kTsPayloadSize = kPacketSize - kTsHeaderSize;
inline constexpr std::size_t kSectionOffset = kTsHeaderSize + 1;  // after the pointer_field
inline constexpr std::size_t kSectionHeaderSize = 3;              // table_id and section_length
// table_id_extension, the version byte, section_number and last_section_number.
inline constexpr std::size_t kSectionHeadRestSize = 5;
inline constexpr std::size_t kSectionBodyAt = kSectionOffset + kSectionHeaderSize + kSectionHeadRestSize;
inline constexpr std::size_t kCrcSize = 4;
inline constexpr std::size_t kDescriptorHeaderSize = 2;  // descriptor_tag, descriptor_length
inline constexpr std::size_t kMaxSectionLength = 0x0FFF;  // section_length is 12 bits

inline constexpr uint8_t kPayloadOnlyCc0 = 0x10;  // not scrambled, payload only, continuity_counter 0
inline constexpr uint8_t kUnitStart = 0x40;

inline int SectionLength(std::span<const uint8_t> buffer) {
  return ((buffer[kSectionOffset + 1] & 0x0F) << 8) | buffer[kSectionOffset + 2];
}

// Where the CRC of the section in `buffer` starts: its last four bytes.
inline std::size_t SectionCrcOffset(std::span<const uint8_t> buffer) {
  return kSectionOffset + kSectionHeaderSize + static_cast<std::size_t>(SectionLength(buffer)) - kCrcSize;
}

// The fields every section of the image carries before the table's own.
struct SectionHead {
  uint8_t tableId = 0;
  uint16_t extension = 0;  // transport_stream_id, network_id or program_number
  int version = 0;         // 0..31
  uint8_t number = 0;      // section_number
  uint8_t lastNumber = 0;  // last_section_number
};

// Fills `packet` with stuffing and writes the header of a packet on `pid`; with `unitStart` the
// packet also starts a section, so it gets the flag and a zero pointer_field.
void StartTablePacket(std::span<uint8_t> packet, int16_t pid, bool unitStart = true);

// Writes the head at kSectionOffset, section_length as a placeholder, and returns the writer placed
// at kSectionBodyAt, the table's first own field.
ByteWriter BeginSection(std::span<uint8_t> buffer, const SectionHead& head, uint8_t lengthFlags);

// Sets section_length from where `body` stopped (leaving room for the CRC), then the CRC.
void FinishSection(std::span<uint8_t> buffer, const ByteWriter& body);

// A packet on `pid` as far as the sync byte and the PID's low byte tell.
bool IsTablePacket(const PacketReader& packet, int16_t pid);

// What every table reader checks of each section before it takes a field: the section at
// kSectionOffset of `buffer` (one packet, or the SDT's rejoined buffer) carries `tableId`, ends
// inside the buffer and holds its CRC.
bool SectionIsWhole(std::span<const uint8_t> buffer, uint8_t tableId);

// The head of a section, read from `section` placed at kSectionOffset; leaves it at kSectionBodyAt.
SectionHead ReadSectionHead(ByteReader& section);
