#pragma once
// The tables a transport stream announces itself by, read from whole sections as SectionReader hands
// them on (table_id to CRC, the CRC already checked): PAT, PMT, SDT and NIT. Every descriptor is kept
// as its bytes; the ones an operator configures by (ISO 639 language, DVB subtitling, teletext, service,
// network name, CA) are decoded as well. A reader returns nothing for a section of another table or
// whose loops run past its end, so nothing half-read is ever handed on.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr uint8_t kSdtOtherTableId = 0x46;
inline constexpr uint8_t kNitOtherTableId = 0x41;
inline constexpr uint8_t kCaDescriptorTag = 0x09;
inline constexpr uint8_t kLanguageDescriptorTag = 0x0A;
inline constexpr uint8_t kNetworkNameDescriptorTag = 0x40;
inline constexpr uint8_t kServiceDescriptorTag = 0x48;
inline constexpr uint8_t kTeletextDescriptorTag = 0x56;
inline constexpr uint8_t kSubtitlingDescriptorTag = 0x59;
inline constexpr uint8_t kAc3DescriptorTag = 0x6A;
inline constexpr uint8_t kEnhancedAc3DescriptorTag = 0x7A;
inline constexpr uint8_t kAacDescriptorTag = 0x7C;
inline constexpr uint8_t kRegistrationDescriptorTag = 0x05;

struct Descriptor {
  uint8_t tag = 0;
  std::vector<uint8_t> data;  // the descriptor's bytes after its tag and length
};

// The head every long-form section carries.
struct TableHead {
  uint8_t tableId = 0;
  uint16_t extension = 0;  // transport_stream_id, program_number, service's TS id or network_id
  int version = 0;
  bool current = true;  // current_next_indicator
  uint8_t sectionNumber = 0;
  uint8_t lastSectionNumber = 0;
};

struct PatEntry {
  uint16_t programNumber = 0;  // 0: the entry gives the NIT's PID
  int pid = 0;
  bool operator==(const PatEntry&) const = default;
};
struct PatSection {
  TableHead head;
  std::vector<PatEntry> entries;
};

struct LanguageEntry {
  std::string code;  // three letters as carried (ISO 639-2), printable ASCII or '?' for others
  uint8_t audioType = 0;
};
struct SubtitlingEntry {
  std::string language;
  uint8_t type = 0;  // subtitling_type
  uint16_t compositionPage = 0;
  uint16_t ancillaryPage = 0;
};
struct TeletextEntry {
  std::string language;
  uint8_t type = 0;  // teletext_type: 0x01 initial page, 0x02 subtitle page, ...
  uint8_t magazine = 0;
  uint8_t page = 0;  // in BCD, as carried
};
struct PmtStream {
  uint8_t streamType = 0;
  int pid = 0;
  std::vector<Descriptor> descriptors;
  std::vector<LanguageEntry> languages;      // from ISO 639 language descriptors
  std::vector<SubtitlingEntry> subtitles;    // from DVB subtitling descriptors
  std::vector<TeletextEntry> teletexts;      // from teletext descriptors
  bool hasDescriptor(uint8_t tag) const;
};
struct PmtSection {
  TableHead head;  // head.extension is the program_number
  int pcrPid = 0;
  std::vector<Descriptor> programDescriptors;
  std::vector<PmtStream> streams;
  bool scrambled() const;  // a CA descriptor in the program loop or on any stream
};

struct SdtService {
  uint16_t serviceId = 0;
  bool eitSchedule = false;
  bool eitPresentFollowing = false;
  int runningStatus = 0;
  bool freeCaMode = false;  // set: some component is scrambled
  std::vector<Descriptor> descriptors;
  // From the service descriptor, when there is one: the bytes as carried and as a receiver shows
  // them (UTF-8, through the character table their first byte selects).
  uint8_t serviceType = 0;
  std::vector<uint8_t> providerBytes, nameBytes;
  std::string provider, name;
};
struct SdtSection {
  TableHead head;  // head.extension is the transport_stream_id
  uint16_t originalNetworkId = 0;
  std::vector<SdtService> services;
};

struct NitTransportStream {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  std::vector<Descriptor> descriptors;
};
struct NitSection {
  TableHead head;  // head.extension is the network_id
  std::vector<Descriptor> networkDescriptors;
  std::vector<uint8_t> networkNameBytes;  // from the network name descriptor, when there is one
  std::string networkName;                // as a receiver shows it, UTF-8
  std::vector<NitTransportStream> transportStreams;
};

std::optional<PatSection> ReadPatSection(std::span<const uint8_t> section);
std::optional<PmtSection> ReadPmtSection(std::span<const uint8_t> section);
// The SDT actual (0x42) or other (0x46).
std::optional<SdtSection> ReadSdtSection(std::span<const uint8_t> section);
// The NIT actual (0x40) or other (0x41).
std::optional<NitSection> ReadNitSection(std::span<const uint8_t> section);
