/*
 * Names a link packet for a trace by its first byte. Control packets are told apart by their type
 * byte and their command or map fields; table packets by PID, the unit-start flag and the section
 * head's table id. Each helper returns a readable label, and falls back to a hex value when no
 * rule matches.
 */
#include "link/PacketKind.h"

#include <cstdio>

#include "image/ControlPackets.h"
#include "image/ImageLayout.h"
#include "image/PsiSection.h"

namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  // Pads to `digits` hex digits, so Hex(0x1F, 4) gives "0x001F"; a larger value prints all of its
  // digits.
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string CommandKind(const DevicePacket& packet) {
  if (IsCommandPacket(packet, CommandAction::Stop)) return "command stop";
  if (IsCommandPacket(packet, CommandAction::PlayBack)) return "command play-back";
  return "command " + Hex(packet[kCommandActionOffset], 2);
}

std::string MapKind(const DevicePacket& packet) {
  const uint8_t index = packet[kMapInputIndexOffset];
  if (index == kSpareMapInputIndex) return "spare map";
  // Indices below kInputMapPackets print one-based, so index 0 gives "map input 1".
  if (index < kInputMapPackets) return "map input " + std::to_string(index + 1);
  return "map " + Hex(index, 2);
}

std::string ControlKind(const DevicePacket& packet) {
  switch (static_cast<ControlType>(packet[1])) {
    case ControlType::Command: return CommandKind(packet);
    case ControlType::InputMap: return MapKind(packet);
    case ControlType::Header:
      return "header " + std::to_string(PacketReader(packet).U16Le(kHeaderSizeOffset)) + " bytes";
    case ControlType::Load: return "load";
    case ControlType::PcrList: return "PCR lists";
  }
  // A type byte the switch does not list falls through to this hex label.
  return "control " + Hex(packet[1], 2);
}

// A section that starts in this packet, named by its PID and table id; nothing for other packets.
std::string SectionKind(const PacketReader& reader, int16_t pid) {
  ByteReader section(reader, kSectionOffset);
  const SectionHead head = ReadSectionHead(section);
  if (pid == kPatPid && head.tableId == kPatTableId) {
    std::string kind = "PAT version " + std::to_string(head.version);
    if (head.lastNumber > 0)
      kind += " section " + std::to_string(head.number + 1) + "/" + std::to_string(head.lastNumber + 1);
    return kind;
  }
  if (pid == kNitPid && head.tableId == kNitActualTableId) return "NIT";
  if (pid == kSdtPid && head.tableId == kSdtActualTableId) return "SDT";
  // A PMT matches on its table id alone, whatever the PID; the program number is the section's
  // extension.
  if (head.tableId == kPmtTableId)
    return "PMT program " + std::to_string(head.extension) + (pid == kNullPid ? " on null PID" : "");
  return {};
}

std::string TableKind(const DevicePacket& packet) {
  const PacketReader reader(packet);
  const int16_t pid = reader.SectionPid(kTsPidAt);
  const bool unitStart = (packet[kTsPidAt] & kUnitStart) != 0;
  // A PMT the device is not to generate travels on the null PID, without the start flag.
  if (unitStart || pid == kNullPid) {
    // An empty name, meaning no section rule matched, falls through to the PID label.
    if (std::string kind = SectionKind(reader, pid); !kind.empty()) return kind;
  } else if (pid == kSdtPid) {
    return "SDT continuation";
  }
  return "TS PID " + Hex(static_cast<unsigned>(pid), 4);
}

}  // namespace

std::string PacketKind(const DevicePacket& packet) {
  if (packet[0] == kControlSync) return ControlKind(packet);
  if (packet[0] == kTsSync) return TableKind(packet);
  return "no sync byte";
}
