#include "ts/SectionReader.h"

#include <algorithm>

#include "image/Crc32.h"
#include "image/DevicePacket.h"
#include "image/PsiSection.h"
#include "image/TsHeader.h"

namespace {

constexpr uint8_t kHasAdaptation = 0x20;
constexpr uint8_t kStuffingByte = 0xFF;  // where a table_id would be: the rest of the packet is stuffing
constexpr uint8_t kSectionSyntax = 0x80;
// table_id_extension to last_section_number, then the CRC: the least a long-form section holds.
constexpr std::size_t kShortestSectionLength = kSectionHeadRestSize + kCrcSize;

// The packet's payload, past its adaptation field; empty when it has none or the field overruns it.
std::span<const uint8_t> PayloadOf(std::span<const uint8_t> packet) {
  if (!HasPayload(packet)) return {};
  std::size_t start = kTsHeaderSize;
  if ((packet[3] & kHasAdaptation) != 0) start += 1 + std::size_t{packet[kTsHeaderSize]};
  return start < packet.size() ? packet.subspan(start) : std::span<const uint8_t>{};
}

std::size_t WholeSize(std::span<const uint8_t> section) {
  return kSectionHeaderSize + static_cast<std::size_t>((section[1] & 0x0F) << 8 | section[2]);
}

bool IsSound(std::span<const uint8_t> section) {
  return (section[1] & kSectionSyntax) != 0 && section.size() >= kSectionHeaderSize + kShortestSectionLength &&
         Crc32Mpeg2(section) == 0;
}

}  // namespace

void SectionReader::Push(std::span<const uint8_t> packet, const OnSection& onSection) {
  const std::span<const uint8_t> payload =
      packet.size() == kPacketSize && packet[0] == kTsSync && !HasTransportError(packet)
          ? PayloadOf(packet)
          : std::span<const uint8_t>{};
  if (payload.empty()) return;
  const int counter = packet[3] & 0x0F;
  if (counter == lastCounter_ && std::ranges::equal(packet, lastPacket_)) return;  // sent twice: taken once
  const bool followsLast = lastCounter_ < 0 || counter == ((lastCounter_ + 1) & 0x0F);
  lastCounter_ = counter;
  std::ranges::copy(packet, lastPacket_.begin());
  if (!followsLast) Drop();
  if ((packet[1] & kUnitStart) == 0) {
    Append(payload, onSection);  // after the section's end, only stuffing may follow
    return;
  }
  const std::size_t pointer = payload[0];
  if (1 + pointer > payload.size()) {
    Drop();
    return;
  }
  Append(payload.subspan(1, pointer), onSection);
  Drop();  // a section the bytes before the pointer do not finish has lost a packet
  for (std::span<const uint8_t> rest = payload.subspan(1 + pointer); !rest.empty() && rest[0] != kStuffingByte;) {
    partial_.clear();
    collecting_ = true;
    rest = rest.subspan(Append(rest, onSection));
  }
}

std::size_t SectionReader::Append(std::span<const uint8_t> bytes, const OnSection& onSection) {
  std::size_t used = 0;
  while (collecting_ && used < bytes.size()) {
    const std::size_t take = std::min(bytes.size() - used, Missing());
    partial_.insert(partial_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(used),
                    bytes.begin() + static_cast<std::ptrdiff_t>(used + take));
    used += take;
    if (partial_.size() >= kSectionHeaderSize && partial_.size() == WholeSize(partial_)) {
      collecting_ = false;
      if (IsSound(partial_))
        onSection(partial_);
      else
        ++damaged_;
    }
  }
  return used;
}

void SectionReader::Drop() {
  if (collecting_ && !partial_.empty()) ++damaged_;
  collecting_ = false;
}

std::size_t SectionReader::Missing() const {
  return partial_.size() < kSectionHeaderSize ? kSectionHeaderSize - partial_.size()
                                              : WholeSize(partial_) - partial_.size();
}
