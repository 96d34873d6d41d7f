/*
 * Lists, as lines for people, how a table section seen on air differs from the one the
 * configuration makes. SectionDifferences picks a reader and a comparer by the configured
 * section's table_id. Compare parses both sides and checks the head fields, then a per-table
 * function walks the fields and passes each pair to a Differences collector, which adds one line
 * per mismatch. PAT programs and SDT services are matched by number. PMT streams, subtitles and
 * NIT transport streams are matched by position, with a count line for any surplus. An empty
 * result means that nothing differed.
 */
#include "onair/TableDifferences.h"

#include <algorithm>
#include <map>
#include <optional>

#include "config/HexText.h"
#include "image/PsiSection.h"
#include "ts/PsiTables.h"

namespace {

// Collects "FIELD: on air A, configured B" for each field that differs.
class Differences {
 public:
  // Only operator== is needed, so any type with a Shown overload fits. For example, Field("PCR
  // PID", 101, 100) adds "PCR PID: on air 101, configured 100".
  template <class T>
  void Field(const std::string& field, const T& onAir, const T& configured) {
    if (!(onAir == configured)) lines_.push_back(field + ": on air " + Shown(onAir) + ", configured " + Shown(configured));
  }
  // The four-iterator std::equal also catches lists of different lengths, and descriptors count as
  // equal only when their tag and data bytes match.
  void Field(const std::string& field, const std::vector<Descriptor>& onAir, const std::vector<Descriptor>& configured) {
    const auto same = [](const Descriptor& a, const Descriptor& b) { return a.tag == b.tag && a.data == b.data; };
    if (!std::equal(onAir.begin(), onAir.end(), configured.begin(), configured.end(), same))
      lines_.push_back(field + ": on air " + Shown(onAir) + ", configured " + Shown(configured));
  }
  // The same entries in another order: "program order: on air 2,1, configured 1,2".
  void Order(const std::string& field, const std::vector<int>& onAir, const std::vector<int>& configured) {
    if (onAir == configured) return;
    const auto listed = [](const std::vector<int>& numbers) {
      std::string text;
      for (int n : numbers) {
        if (!text.empty()) text += ',';
        text += std::to_string(n);
      }
      return text;
    };
    lines_.push_back(field + ": on air " + listed(onAir) + ", configured " + listed(configured));
  }
  void Line(std::string line) { lines_.push_back(std::move(line)); }
  // The lines are moved out, so this is the collector's last call.
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  // Integers show in decimal. A name has its trailing NULs cut, and a name of only NULs shows as
  // "" because npos + 1 wraps to 0.
  static std::string Shown(int value) { return std::to_string(value); }
  // The device pads names with NUL bytes to their field's length; they show as nothing.
  static std::string Shown(const std::string& text) { return '"' + text.substr(0, text.find_last_not_of('\0') + 1) + '"'; }
  // Each descriptor shows as its decimal tag, a colon and its data as uppercase hex pairs. For
  // example, tag 72 with bytes 0x01 0x0A shows as [72:010A].
  static std::string Shown(const std::vector<Descriptor>& descriptors) {
    std::string shown;
    for (const Descriptor& d : descriptors) {
      if (!shown.empty()) shown += ' ';
      shown += std::to_string(d.tag) + ':';
      for (uint8_t byte : d.data) shown += "0123456789ABCDEF"[byte >> 4], shown += "0123456789ABCDEF"[byte & 15];
    }
    return '[' + shown + ']';
  }
  std::vector<std::string> lines_;
};

// The stream type as on air and configured, in hex as analysers print it.
void StreamType(Differences& d, const std::string& field, int onAir, int configured) {
  // This goes through Line rather than Field because Field would print the int in decimal.
  if (onAir != configured) d.Line(field + ": on air " + HexText(onAir) + ", configured " + HexText(configured));
}

// Each side's languages are joined into one comma list, so "eng,fre" against "eng" gives one line.
// Subtitle entries are compared in pairs up to the shorter list, and then their counts are
// compared.
void Languages(Differences& d, const std::string& where, const PmtStream& a, const PmtStream& b) {
  std::string onAir, configured;
  for (const LanguageEntry& e : a.languages) onAir += (onAir.empty() ? "" : ",") + e.code;
  for (const LanguageEntry& e : b.languages) configured += (configured.empty() ? "" : ",") + e.code;
  d.Field(where + " language", onAir, configured);
  for (std::size_t i = 0; i < a.subtitles.size() && i < b.subtitles.size(); ++i) {
    d.Field(where + " subtitle language", a.subtitles[i].language, b.subtitles[i].language);
    d.Field(where + " subtitling type", int{a.subtitles[i].type}, int{b.subtitles[i].type});
    d.Field(where + " composition page", int{a.subtitles[i].compositionPage}, int{b.subtitles[i].compositionPage});
    d.Field(where + " ancillary page", int{a.subtitles[i].ancillaryPage}, int{b.subtitles[i].ancillaryPage});
  }
  d.Field(where + " subtitle entries", static_cast<int>(a.subtitles.size()), static_cast<int>(b.subtitles.size()));
}

void Pat(Differences& d, const PatSection& a, const PatSection& b) {
  // In the PAT, the head's table_id_extension carries transport_stream_id.
  d.Field("transport_stream_id", int{a.head.extension}, int{b.head.extension});
  std::map<int, int> onAir, configured;
  // Entries are keyed by program number, so a number repeated in one section keeps only its last
  // PID.
  for (const PatEntry& e : a.entries) onAir[e.programNumber] = e.pid;
  for (const PatEntry& e : b.entries) configured[e.programNumber] = e.pid;
  for (const auto& [number, pid] : configured) {
    // Program number 0 carries the NIT's PID in a PAT, so it is named that way.
    const std::string what = number == 0 ? "NIT PID" : "program " + std::to_string(number) + " PMT PID";
    const auto found = onAir.find(number);
    if (found == onAir.end()) d.Line(what + ": not on air, configured " + std::to_string(pid));
    else d.Field(what, found->second, pid);
  }
  for (const auto& [number, pid] : onAir)
    if (!configured.count(number))
      d.Line("program " + std::to_string(number) + " (PMT PID " + std::to_string(pid) + "): on air, not configured");
  // Order is compared only when both sides hold the same programs with the same PIDs, so a missing
  // or extra program is not also reported as an order change.
  if (onAir == configured) {
    std::vector<int> orderOnAir, orderConfigured;
    for (const PatEntry& e : a.entries) orderOnAir.push_back(e.programNumber);
    for (const PatEntry& e : b.entries) orderConfigured.push_back(e.programNumber);
    d.Order("program order", orderOnAir, orderConfigured);
  }
}

void Pmt(Differences& d, const PmtSection& a, const PmtSection& b) {
  d.Field("PCR PID", a.pcrPid, b.pcrPid);
  d.Field("program descriptors", a.programDescriptors, b.programDescriptors);
  // Streams are paired by position, not by PID. An inserted stream shifts every later pair, and
  // the count line at the end reports the surplus.
  for (std::size_t i = 0; i < a.streams.size() && i < b.streams.size(); ++i) {
    const PmtStream& x = a.streams[i];
    const PmtStream& y = b.streams[i];
    // Each stream is named by the configured PID, because the on-air PID may be the very field
    // that differs.
    const std::string where = "stream " + std::to_string(i + 1) + " (PID " + std::to_string(y.pid) + ")";
    d.Field(where + " PID", x.pid, y.pid);
    StreamType(d, where + " type", x.streamType, y.streamType);
    Languages(d, where, x, y);
    // When the language or subtitle counts differ, those lines stand, and the raw descriptor bytes
    // are not listed as well.
    if (x.languages.size() == y.languages.size() && x.subtitles.size() == y.subtitles.size())
      d.Field(where + " descriptors", x.descriptors, y.descriptors);
  }
  d.Field("streams", static_cast<int>(a.streams.size()), static_cast<int>(b.streams.size()));
}

void Sdt(Differences& d, const SdtSection& a, const SdtSection& b) {
  d.Field("transport_stream_id", int{a.head.extension}, int{b.head.extension});
  d.Field("original_network_id", int{a.originalNetworkId}, int{b.originalNetworkId});
  std::map<int, const SdtService*> onAir;
  // Each configured service that is found is erased, so the entries left afterwards are the ones
  // on air that were not configured.
  for (const SdtService& s : a.services) onAir[s.serviceId] = &s;
  for (const SdtService& y : b.services) {
    const std::string where = "service " + std::to_string(y.serviceId);
    const auto found = onAir.find(y.serviceId);
    if (found == onAir.end()) {
      d.Line(where + " \"" + y.name + "\": not on air");
      continue;
    }
    const SdtService& x = *found->second;
    onAir.erase(found);
    d.Field(where + " service name", x.name, y.name);
    d.Field(where + " provider name", x.provider, y.provider);
    d.Field(where + " service type", int{x.serviceType}, int{y.serviceType});
    d.Field(where + " EIT schedule", int{x.eitSchedule}, int{y.eitSchedule});
    d.Field(where + " EIT present/following", int{x.eitPresentFollowing}, int{y.eitPresentFollowing});
    d.Field(where + " running status", x.runningStatus, y.runningStatus);
    d.Field(where + " free CA mode", int{x.freeCaMode}, int{y.freeCaMode});
    // DVB carries both names in a descriptor, so the descriptors are listed only when the names
    // agree, to avoid reporting one difference twice.
    if (x.name == y.name && x.provider == y.provider) d.Field(where + " descriptors", x.descriptors, y.descriptors);
  }
  for (const auto& [id, service] : onAir)
    d.Line("service " + std::to_string(id) + " \"" + service->name + "\": on air, not configured");
  std::vector<int> orderOnAir, orderConfigured;
  for (const SdtService& s : a.services) orderOnAir.push_back(s.serviceId);
  for (const SdtService& s : b.services) orderConfigured.push_back(s.serviceId);
  // Order is compared only when no service is extra on air and both lists are the same length.
  if (onAir.empty() && a.services.size() == b.services.size()) d.Order("service order", orderOnAir, orderConfigured);
}

void Nit(Differences& d, const NitSection& a, const NitSection& b) {
  d.Field("network_id", int{a.head.extension}, int{b.head.extension});
  d.Field("network name", a.networkName, b.networkName);
  // The network name is also carried in a descriptor, so the network descriptors are listed only
  // when the names agree.
  if (a.networkName == b.networkName) d.Field("network descriptors", a.networkDescriptors, b.networkDescriptors);
  // Transport streams are paired by position, and any surplus shows in the count line at the end.
  for (std::size_t i = 0; i < a.transportStreams.size() && i < b.transportStreams.size(); ++i) {
    const std::string where = "transport stream " + std::to_string(i + 1);
    d.Field(where + " transport_stream_id", int{a.transportStreams[i].transportStreamId},
            int{b.transportStreams[i].transportStreamId});
    d.Field(where + " original_network_id", int{a.transportStreams[i].originalNetworkId},
            int{b.transportStreams[i].originalNetworkId});
    d.Field(where + " descriptors", a.transportStreams[i].descriptors, b.transportStreams[i].descriptors);
  }
  d.Field("transport streams", static_cast<int>(a.transportStreams.size()), static_cast<int>(b.transportStreams.size()));
}

// If either side fails to parse, no field is compared. Only an unreadable on-air section gives a
// line, and an unreadable configured one gives none.
template <class Section>
void Compare(Differences& d, std::optional<Section> (*read)(std::span<const uint8_t>), std::span<const uint8_t> onAir,
             std::span<const uint8_t> configured, void (*compare)(Differences&, const Section&, const Section&)) {
  const auto a = read(onAir);
  const auto b = read(configured);
  if (!a || !b) {
    if (!a) d.Line("the section on air cannot be read");
    return;
  }
  // The head's fields that the section's key and version leave open: a table announced in more
  // sections than it has, or as not yet in force, misleads every receiver.
  d.Field("last_section_number", int{a->head.lastSectionNumber}, int{b->head.lastSectionNumber});
  d.Field("current_next_indicator", int{a->head.current}, int{b->head.current});
  compare(d, *a, *b);
}

}  // namespace

// The switch uses the configured section's first byte, its table_id. Any table other than PAT,
// PMT, SDT actual or NIT actual returns no lines.
std::vector<std::string> SectionDifferences(std::span<const uint8_t> onAir, std::span<const uint8_t> configured) {
  Differences d;
  switch (configured[0]) {
    case kPatTableId: Compare(d, ReadPatSection, onAir, configured, Pat); break;
    case kPmtTableId: Compare(d, ReadPmtSection, onAir, configured, Pmt); break;
    case kSdtActualTableId: Compare(d, ReadSdtSection, onAir, configured, Sdt); break;
    case kNitActualTableId: Compare(d, ReadNitSection, onAir, configured, Nit); break;
    default: break;
  }
  return d.Take();
}
