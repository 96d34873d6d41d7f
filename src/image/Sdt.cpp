#include "image/Sdt.h"

#include <algorithm>

#include "image/ImageLayout.h"
#include "image/PsiSection.h"

namespace {

constexpr uint8_t kServiceDescriptor = 0x48;
constexpr uint8_t kDigitalTelevisionService = 0x01;
constexpr uint8_t kServiceDescriptorLength = 3 + 2 * kNameBytes;
constexpr uint8_t kServiceLoopLength = kDescriptorHeaderSize + kServiceDescriptorLength;
// service_id, the EIT flags, then the pair of running_status, free_CA_mode and the loop length.
constexpr std::size_t kServiceHeadSize = 2 + 1 + 2;
constexpr std::size_t kServiceSize = kServiceHeadSize + kServiceLoopLength;

void WriteService(ByteWriter& w, const ServiceEntry& service) {
  w.U16(service.ServiceId);
  w.U8(static_cast<uint8_t>(0xF0 | ((service.EitSchedule & 1) << 1) | (service.EitPresentFollowing & 1)));
  w.U8(0x00);  // running_status, free_CA_mode and the high bits of the loop length
  w.U8(kServiceLoopLength);
  w.U8(kServiceDescriptor);
  w.U8(kServiceDescriptorLength);
  w.U8(kDigitalTelevisionService);
  // Both names go out as their whole 10-byte fields, zero padding included.
  w.U8(kNameBytes);
  w.Text(service.ProviderName, kNameBytes);
  w.U8(kNameBytes);
  w.Text(service.ServiceName, kNameBytes);
}

void CopyName(char* field, std::span<const uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), field);
  field[bytes.size()] = '\0';
}

// Reads a service where WriteService put it: every length in it is the writer's own.
void ReadService(ByteReader& r, ServiceEntry& service) {
  service.ServiceId = r.U16();
  const uint8_t flags = r.U8();
  service.EitSchedule = (flags >> 1) & 1;
  service.EitPresentFollowing = flags & 1;
  r.Skip(2);  // running_status, free_CA_mode and the loop length
  r.Skip(kDescriptorHeaderSize + 1 + 1);  // the service descriptor's head, service_type, the name's length
  CopyName(service.ProviderName, r.Bytes(kNameBytes));
  r.Skip(1);  // service_name_length
  CopyName(service.ServiceName, r.Bytes(kNameBytes));
}

}  // namespace

std::optional<std::vector<uint8_t>> JoinSdtPackets(std::span<const uint8_t> packets, int continuations) {
  std::vector<uint8_t> buffer;
  for (int c = 0; c <= continuations; ++c) {
    const std::optional<PacketReader> p = PacketIn(packets, c);
    if (!p) return std::nullopt;
    const std::span<const uint8_t> part = c == 0 ? p->Bytes(0, kPacketSize) : p->Bytes(kTsHeaderSize, kTsPayloadSize);
    buffer.insert(buffer.end(), part.begin(), part.end());
  }
  return buffer;
}

int SdtSectionLength(int programs) {
  // The rest of the section head, original_network_id and reserved_future_use, the services, the CRC.
  constexpr std::size_t kFixedSize = kSectionHeadRestSize + 2 + 1 + kCrcSize;
  return static_cast<int>(kFixedSize + kServiceSize * static_cast<std::size_t>(programs));
}

std::vector<uint8_t> BuildSdtBuffer(const MuxConfig& cfg) {
  const int n = StoredProgramCount(cfg);
  std::vector<uint8_t> buffer(kPacketSize * static_cast<std::size_t>(1 + SdtContinuationPackets(n)), 0xFF);
  StartTablePacket(std::span(buffer).first(kPacketSize), kSdtPid);
  const SectionHead head{kSdtActualTableId, static_cast<uint16_t>(cfg.A.TransportStreamId)};
  ByteWriter w = BeginSection(buffer, head, kSiLengthFlags);
  w.U16(static_cast<uint16_t>(cfg.A.TransportStreamId));  // original_network_id
  w.U8(0xFF);                                              // reserved_future_use
  for (int k = 0; k < n; ++k) WriteService(w, cfg.A.Services[k]);
  FinishSection(buffer, w);
  return buffer;
}

std::vector<DevicePacket> SdtPackets(std::span<const uint8_t> buffer) {
  // The buffer is a whole number of packets long; each continuation uses 184 of its 188 bytes.
  const std::size_t continuations = buffer.size() / kPacketSize - 1;
  std::vector<DevicePacket> packets(1 + continuations);
  std::copy_n(buffer.begin(), kPacketSize, packets[0].begin());
  for (std::size_t c = 0; c < continuations; ++c) {
    DevicePacket& next = packets[1 + c];
    StartTablePacket(next, kSdtPid, /*unitStart=*/false);
    const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(kPacketSize + c * kTsPayloadSize);
    std::copy_n(from, kTsPayloadSize, next.begin() + kTsHeaderSize);
  }
  return packets;
}

std::optional<std::vector<ServiceEntry>> ReadSdt(std::span<const uint8_t> packets, int programs) {
  const std::optional<std::vector<uint8_t>> buffer = JoinSdtPackets(packets, SdtContinuationPackets(programs));
  if (!buffer) return std::nullopt;
  const PacketReader sdt(*buffer);
  // An SDT of another transport stream (table_id 0x46) or another table on PID 17: no service of ours.
  if (!IsTablePacket(sdt, kSdtPid) || !SectionIsWhole(*buffer, kSdtActualTableId)) return std::nullopt;
  ByteReader r(sdt, kSectionBodyAt);
  r.Skip(2 + 1);  // original_network_id, reserved_future_use
  std::vector<ServiceEntry> services;
  for (int k = 0; k < programs && sdt.Holds(r.Position(), kServiceSize); ++k) ReadService(r, services.emplace_back());
  return services;
}
