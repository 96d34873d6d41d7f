/*
 * Parses PAT, PMT, SDT and NIT sections into their structures. Each reader opens a SectionCursor
 * over the section less its CRC, checks the head with ReadHead, then walks the table's loops.
 * Descriptor loops go through ReadDescriptors, which bounds each descriptor by its loop. A length
 * that runs past its loop or the section, or bytes left over where the table must end, makes the
 * reader return nothing for the whole section rather than part of it. Names are decoded to UTF-8
 * through DvbTextToUtf8, with their raw bytes kept beside them.
 */
#include "ts/PsiTables.h"

#include <algorithm>

#include "image/PsiSection.h"
#include "ts/DvbText.h"

namespace {

constexpr uint8_t kCurrentNext = 0x01;

// A section's bytes as its loops walk them: every read is checked against the end before the CRC,
// so a loop length that runs past it fails the whole section instead of reading beyond it.
class SectionCursor {
 public:
  // A section too short for a header and CRC gets an empty view at 0, so Has holds only for 0 and
  // AtEnd is true at once.
  explicit SectionCursor(std::span<const uint8_t> section)
      : bytes_(section.size() >= kSectionHeaderSize + kCrcSize ? section.first(section.size() - kCrcSize)
                                                                : std::span<const uint8_t>{}),
        at_(bytes_.empty() ? 0 : kSectionHeaderSize) {}

  // Written as a subtraction from the end, so a large count cannot wrap, given that at_ stays
  // within bytes_.
  bool Has(std::size_t count) const { return count <= bytes_.size() - at_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  // U8 and U16 check nothing themselves: each read must fall within a Has the caller made before.
  uint8_t U8() { return bytes_[at_++]; }
  uint16_t U16() {
    const uint16_t value = static_cast<uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]);
    at_ += 2;
    return value;
  }
  // The next `count` bytes, which the caller has checked are there.
  std::span<const uint8_t> Take(std::size_t count) {
    const auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }

 private:
  std::span<const uint8_t> bytes_;  // up to the CRC
  std::size_t at_;
};

// The section as handed on by the section reader is whole and its CRC holds; this checks that its
// length field agrees with its size and it is of the long form, then reads the head.
std::optional<TableHead> ReadHead(std::span<const uint8_t> section, SectionCursor& cursor) {
  if (section.size() < kSectionHeaderSize + kSectionHeadRestSize + kCrcSize) return std::nullopt;
  // The 12-bit section_length counts from after the three-byte header. E.g. bytes 0xB0 0x0D give
  // 13, so the section must be 16 bytes long.
  const std::size_t length = static_cast<std::size_t>((section[1] & 0x0F) << 8 | section[2]);
  if (length + kSectionHeaderSize != section.size()) return std::nullopt;
  TableHead head;
  head.tableId = section[0];
  head.extension = cursor.U16();
  const uint8_t versionByte = cursor.U8();
  // version_number is bits 5..1 and current_next_indicator bit 0. E.g. 0xC3 gives version 1,
  // current.
  head.version = (versionByte >> 1) & 0x1F;
  head.current = (versionByte & kCurrentNext) != 0;
  head.sectionNumber = cursor.U8();
  head.lastSectionNumber = cursor.U8();
  return head;
}

// A loop of descriptors `length` bytes long; nothing when one runs past the loop or the loop past
// the section.
std::optional<std::vector<Descriptor>> ReadDescriptors(SectionCursor& cursor, std::size_t length) {
  if (!cursor.Has(length)) return std::nullopt;
  // The loop is read on a copy while the caller's cursor jumps past it, so the caller's position
  // holds whatever the descriptors contain.
  SectionCursor loop = cursor;
  cursor.Take(length);
  std::vector<Descriptor> descriptors;
  std::span<const uint8_t> rest = loop.Take(length);
  while (!rest.empty()) {
    // A descriptor needs its tag and length bytes, and its length must fit in what is left. One
    // bad length fails the whole loop.
    if (rest.size() < kDescriptorHeaderSize || rest[1] > rest.size() - kDescriptorHeaderSize) return std::nullopt;
    const std::size_t size = rest[1];
    descriptors.push_back({rest[0], {rest.begin() + 2, rest.begin() + 2 + static_cast<std::ptrdiff_t>(size)}});
    rest = rest.subspan(kDescriptorHeaderSize + size);
  }
  return descriptors;
}

// The top four bits of the two bytes are dropped; the low twelve are the length.
std::size_t LoopLength(SectionCursor& cursor) { return cursor.U16() & 0x0FFF; }

std::string Letters(std::span<const uint8_t> code) {
  std::string text;
  // Only printable ASCII passes; any other byte shows as '?'.
  for (uint8_t c : code) text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return text;
}

void DecodeStreamDescriptors(PmtStream& stream) {
  for (const Descriptor& d : stream.descriptors) {
    if (d.tag == kLanguageDescriptorTag) {
      // Four bytes an entry: three letters and one more byte. A tail shorter than an entry is
      // passed over, as in the two loops below.
      for (std::size_t at = 0; at + 4 <= d.data.size(); at += 4)
        stream.languages.push_back({Letters(std::span(d.data).subspan(at, 3)), d.data[at + 3]});
    } else if (d.tag == kSubtitlingDescriptorTag) {
      for (std::size_t at = 0; at + 8 <= d.data.size(); at += 8) {
        const auto* e = d.data.data() + at;
        // Eight bytes an entry: language, a type byte, then two big-endian 16-bit values (the
        // composition and ancillary pages).
        stream.subtitles.push_back({Letters(std::span(e, 3)), e[3], static_cast<uint16_t>(e[4] << 8 | e[5]),
                                    static_cast<uint16_t>(e[6] << 8 | e[7])});
      }
    } else if (d.tag == kTeletextDescriptorTag) {
      for (std::size_t at = 0; at + 5 <= d.data.size(); at += 5) {
        const auto* e = d.data.data() + at;
        // Five bytes an entry: language, then a byte split into its top five bits and bottom
        // three, then one byte more. E.g. 0x11 gives 2 and 1.
        stream.teletexts.push_back({Letters(std::span(e, 3)), static_cast<uint8_t>(e[3] >> 3),
                                    static_cast<uint8_t>(e[3] & 0x07), e[4]});
      }
    }
  }
}

bool AnyCa(const std::vector<Descriptor>& descriptors) {
  return std::ranges::any_of(descriptors, [](const Descriptor& d) { return d.tag == kCaDescriptorTag; });
}

// The service descriptor's type, provider and name; false when it overruns itself.
bool DecodeServiceDescriptor(const Descriptor& d, SdtService& service) {
  const auto& b = d.data;
  // Each length is checked before the byte after it is read. E.g. {0x01, 0x02, 'A', 'B', 0x01,
  // 'X'}: the provider takes 2 bytes and 2 + 2 + 1 = 5 ≤ 6; the name length is b[4] = 1, and 3 + 2
  // + 1 = 6 ≤ 6 fits.
  if (b.size() < 2) return false;
  const std::size_t providerLength = b[1];
  if (2 + providerLength + 1 > b.size()) return false;
  const std::size_t nameLength = b[2 + providerLength];
  if (3 + providerLength + nameLength > b.size()) return false;
  service.serviceType = b[0];
  service.providerBytes.assign(b.begin() + 2, b.begin() + 2 + static_cast<std::ptrdiff_t>(providerLength));
  const auto nameAt = b.begin() + 3 + static_cast<std::ptrdiff_t>(providerLength);
  service.nameBytes.assign(nameAt, nameAt + static_cast<std::ptrdiff_t>(nameLength));
  service.provider = DvbTextToUtf8(service.providerBytes);
  service.name = DvbTextToUtf8(service.nameBytes);
  return true;
}

}  // namespace

bool PmtStream::hasDescriptor(uint8_t tag) const {
  return std::ranges::any_of(descriptors, [tag](const Descriptor& d) { return d.tag == tag; });
}

// A CA descriptor anywhere, at programme level or on any stream, marks the PMT scrambled.
bool PmtSection::scrambled() const {
  return AnyCa(programDescriptors) ||
         std::ranges::any_of(streams, [](const PmtStream& s) { return AnyCa(s.descriptors); });
}

std::optional<PatSection> ReadPatSection(std::span<const uint8_t> section) {
  SectionCursor cursor(section);
  const auto head = ReadHead(section, cursor);
  if (!head || head->tableId != kPatTableId) return std::nullopt;
  PatSection pat{*head, {}};
  // Each PAT entry is four bytes, a programme number then a 13-bit PID. A leftover of one to three
  // bytes fails the AtEnd test below.
  while (cursor.Has(4)) {
    const uint16_t program = cursor.U16();
    pat.entries.push_back({program, cursor.U16() & 0x1FFF});
  }
  if (!cursor.AtEnd()) return std::nullopt;
  return pat;
}

std::optional<PmtSection> ReadPmtSection(std::span<const uint8_t> section) {
  SectionCursor cursor(section);
  const auto head = ReadHead(section, cursor);
  // Has(4) covers the PCR PID and the programme info length read next.
  if (!head || head->tableId != kPmtTableId || !cursor.Has(4)) return std::nullopt;
  PmtSection pmt;
  pmt.head = *head;
  pmt.pcrPid = cursor.U16() & 0x1FFF;
  auto programDescriptors = ReadDescriptors(cursor, LoopLength(cursor));
  if (!programDescriptors) return std::nullopt;
  pmt.programDescriptors = std::move(*programDescriptors);
  while (!cursor.AtEnd()) {
    // Stream type, PID and ES info length take five bytes; fewer left is a cut entry.
    if (!cursor.Has(5)) return std::nullopt;
    PmtStream stream;
    stream.streamType = cursor.U8();
    stream.pid = cursor.U16() & 0x1FFF;
    auto descriptors = ReadDescriptors(cursor, LoopLength(cursor));
    if (!descriptors) return std::nullopt;
    stream.descriptors = std::move(*descriptors);
    DecodeStreamDescriptors(stream);
    pmt.streams.push_back(std::move(stream));
  }
  return pmt;
}

std::optional<SdtSection> ReadSdtSection(std::span<const uint8_t> section) {
  SectionCursor cursor(section);
  const auto head = ReadHead(section, cursor);
  // Has(3) covers original_network_id and the reserved byte.
  if (!head || (head->tableId != kSdtActualTableId && head->tableId != kSdtOtherTableId) || !cursor.Has(3))
    return std::nullopt;
  SdtSection sdt;
  sdt.head = *head;
  sdt.originalNetworkId = cursor.U16();
  cursor.U8();  // reserved_future_use
  while (!cursor.AtEnd()) {
    if (!cursor.Has(5)) return std::nullopt;
    SdtService service;
    service.serviceId = cursor.U16();
    const uint8_t eitFlags = cursor.U8();
    // Bit 1 is the EIT schedule flag, bit 0 the present/following flag.
    service.eitSchedule = (eitFlags & 0x02) != 0;
    service.eitPresentFollowing = (eitFlags & 0x01) != 0;
    const uint16_t statusAndLength = cursor.U16();
    // Running status is the top three bits, free CA mode the next, and the loop length the low
    // twelve. E.g. 0x8012 gives status 4, not free CA, 18 bytes of descriptors.
    service.runningStatus = statusAndLength >> 13;
    service.freeCaMode = (statusAndLength & 0x1000) != 0;
    auto descriptors = ReadDescriptors(cursor, statusAndLength & 0x0FFF);
    if (!descriptors) return std::nullopt;
    service.descriptors = std::move(*descriptors);
    // A service descriptor that overruns itself fails the whole section, not just that service.
    for (const Descriptor& d : service.descriptors)
      if (d.tag == kServiceDescriptorTag && !DecodeServiceDescriptor(d, service)) return std::nullopt;
    sdt.services.push_back(std::move(service));
  }
  return sdt;
}

std::optional<NitSection> ReadNitSection(std::span<const uint8_t> section) {
  SectionCursor cursor(section);
  const auto head = ReadHead(section, cursor);
  if (!head || (head->tableId != kNitActualTableId && head->tableId != kNitOtherTableId) || !cursor.Has(2))
    return std::nullopt;
  NitSection nit;
  nit.head = *head;
  auto networkDescriptors = ReadDescriptors(cursor, LoopLength(cursor));
  // Has(2) then covers the transport stream loop length.
  if (!networkDescriptors || !cursor.Has(2)) return std::nullopt;
  nit.networkDescriptors = std::move(*networkDescriptors);
  for (const Descriptor& d : nit.networkDescriptors)
    if (d.tag == kNetworkNameDescriptorTag) {
      // Each network name descriptor overwrites the one before, so the last one counts.
      nit.networkNameBytes = d.data;
      nit.networkName = DvbTextToUtf8(d.data);
    }
  const std::size_t streamsLength = LoopLength(cursor);
  if (!cursor.Has(streamsLength)) return std::nullopt;
  // The streams loop is read on a copy. The main cursor must then be at the end, so bytes after
  // the loop fail the section.
  SectionCursor streams = cursor;
  cursor.Take(streamsLength);
  if (!cursor.AtEnd()) return std::nullopt;
  for (std::size_t used = 0; used < streamsLength;) {
    // Each entry needs six bytes before its descriptors: transport_stream_id, original_network_id
    // and the loop length.
    if (streamsLength - used < 6) return std::nullopt;
    NitTransportStream ts;
    ts.transportStreamId = streams.U16();
    ts.originalNetworkId = streams.U16();
    const std::size_t length = LoopLength(streams);
    auto descriptors = ReadDescriptors(streams, length);
    // The length is also checked against what is left of the streams loop, so `used` never passes
    // streamsLength.
    if (!descriptors || length > streamsLength - used - 6) return std::nullopt;
    ts.descriptors = std::move(*descriptors);
    nit.transportStreams.push_back(std::move(ts));
    used += 6 + length;
  }
  return nit;
}
