#include "image/Nit.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "image/ImageLayout.h"
#include "image/PsiSection.h"

namespace {

constexpr uint8_t kNetworkNameDescriptor = 0x40;

// The stored name without leading and trailing bytes 0..32 (blanks and control codes); the field
// need not hold a terminator, so the text never runs past it.
std::string_view TrimmedNetworkName(const MuxConfig& cfg) {
  const char* field = cfg.A.NetworkName;
  std::string_view name(field, strnlen(field, sizeof cfg.A.NetworkName));
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  return name;
}

}  // namespace

DevicePacket BuildNit(const MuxConfig& cfg) {
  const std::string_view name = TrimmedNetworkName(cfg);
  const auto nameLength = static_cast<uint16_t>(name.size());
  DevicePacket packet;
  StartTablePacket(packet, kNitPid);
  const SectionHead head{kNitActualTableId, static_cast<uint16_t>(cfg.A.TransportStreamId)};  // network_id
  ByteWriter w = BeginSection(packet, head, kSiLengthFlags);
  w.U16(static_cast<uint16_t>(0xF000 | (kDescriptorHeaderSize + nameLength)));  // network_descriptors_length
  w.U8(kNetworkNameDescriptor);
  w.U8(static_cast<uint8_t>(nameLength));
  w.Text(name.data(), name.size());
  w.U16(0xF000);  // transport_stream_loop_length 0
  FinishSection(packet, w);
  return packet;
}

std::optional<std::string> ReadNetworkName(std::span<const uint8_t> packets) {
  const std::optional<PacketReader> packet = PacketIn(packets, 0);
  // A NIT of another network (table_id 0x41) or another table on PID 16 names no network of ours.
  if (!packet || !IsTablePacket(*packet, kNitPid) ||
      !SectionIsWhole(packet->Bytes(0, kPacketSize), kNitActualTableId))
    return std::nullopt;
  ByteReader r(*packet, kSectionBodyAt);
  r.Skip(2 + 1);  // network_descriptors_length and descriptor_tag: the name is the only descriptor
  const uint8_t nameLength = r.U8();
  const std::span<const uint8_t> bytes = r.Bytes(nameLength);
  if (bytes.size() != nameLength) return std::nullopt;  // the name runs past the packet
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  std::string name(bytes.begin(), end);
  name.resize(std::min(name.size(), sizeof(MuxBlockA::NetworkName) - 1));
  return name;
}
