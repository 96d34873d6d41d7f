/*
 * Sorts a PMT stream into a component kind. The stream_type lists are checked first; only a
 * private stream (0x06) is then sorted by the descriptors it carries, in a fixed order, and
 * anything left over is data.
 */
#include "scan/ComponentKinds.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr uint8_t kDtsDescriptorTag = 0x7B;

constexpr std::array<uint8_t, 8> kVideoTypes{0x01, 0x02, 0x10, 0x1B, 0x1A, 0x20, 0x24, 0x42};
constexpr std::array<uint8_t, 8> kAudioTypes{0x03, 0x04, 0x0F, 0x11, 0x1C, 0x81, 0x84, 0x87};
constexpr std::array<uint8_t, 4> kPrivateAudioTags{kAc3DescriptorTag, kEnhancedAc3DescriptorTag, kAacDescriptorTag,
                                                   kDtsDescriptorTag};

// Takes the array by value and searches it in order.
bool Among(auto values, uint8_t value) { return std::ranges::find(values, value) != values.end(); }

}  // namespace

ComponentKind KindOf(const PmtStream& stream) {
  if (Among(kVideoTypes, stream.streamType)) return ComponentKind::Video;
  if (Among(kAudioTypes, stream.streamType)) return ComponentKind::Audio;
  if (stream.streamType == 0x06) {
    // The order of these checks decides ties: a private stream that carries both a subtitling and
    // a teletext descriptor is a Subtitle.
    if (stream.hasDescriptor(kSubtitlingDescriptorTag)) return ComponentKind::Subtitle;
    if (stream.hasDescriptor(kTeletextDescriptorTag)) return ComponentKind::Teletext;
    if (std::ranges::any_of(kPrivateAudioTags, [&](uint8_t tag) { return stream.hasDescriptor(tag); }))
      return ComponentKind::Audio;
  }
  return ComponentKind::Data;
}

std::string_view KindName(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::Video: return "video";
    case ComponentKind::Audio: return "audio";
    case ComponentKind::Subtitle: return "subtitle";
    case ComponentKind::Teletext: return "teletext";
    // Data leaves the switch to share the last return, so any value the cases do not name also
    // reads "data".
    case ComponentKind::Data: break;
  }
  return "data";
}
