/*
 * Gathers the PAT, the PMTs and the SDT actual from packets. Push hands each packet to its PID's
 * SectionReader, whose whole sections come back through OnSection. OnSection skips repeats already
 * read and passes the rest by PID to OnPat, OnSdt or OnPmt. TakePat rebuilds the PAT only when its
 * section set has changed and is whole; that rebuild fills the program-to-PMT-PID table that OnPmt
 * checks and opens the PMT PIDs for reading. The change flags are reset on every Push, so callers
 * read them right after it.
 */
#include "scan/ServiceTables.h"

#include <algorithm>
#include <limits>

#include "image/PsiSection.h"

namespace {

constexpr std::size_t kMostSectionsRemembered = 4096;
constexpr int32_t kNoProgram = -1;
// One slot for each of the 65536 program numbers, so pmtPidOfProgram_ is indexed by a uint16_t
// without a check.
constexpr std::size_t kProgramNumbers = std::size_t{std::numeric_limits<uint16_t>::max()} + 1;

// SectionReader hands on long-form sections only: the head and the CRC are there.
uint32_t CrcOf(std::span<const uint8_t> section) {
  // The CRC_32 is the section's last four bytes, most significant first.
  const std::span<const uint8_t> crc = section.last(4);
  return uint32_t{crc[0]} << 24 | uint32_t{crc[1]} << 16 | uint32_t{crc[2]} << 8 | crc[3];
}

}  // namespace

template <typename Section>
bool ServiceTables::SectionSet<Section>::StartsOver(const TableHead& added) const {
  // A set with no head yet always starts over; a new section_number alone never does.
  return !head || head->version != added.version || head->lastSectionNumber != added.lastSectionNumber ||
         head->extension != added.extension;
}

template <typename Section>
bool ServiceTables::SectionSet<Section>::Add(Section section, uint32_t crc) {
  const TableHead& added = section.head;
  if (StartsOver(added)) {
    sections.clear();
    head = added;
  }
  // This is checked after any reset, so an out-of-range section still empties a set whose version
  // changed, but is not kept itself.
  if (added.sectionNumber > added.lastSectionNumber) return false;
  const auto kept = sections.find(added.sectionNumber);
  // The same number with the same CRC adds nothing, so the caller is told there was no change.
  if (kept != sections.end() && kept->second.first == crc) return false;
  sections.insert_or_assign(added.sectionNumber, std::pair{crc, std::move(section)});
  return true;
}

ServiceTables::ServiceTables()
    : readers_(kPidCount),
      onSection_([this](std::span<const uint8_t> section) { OnSection(section); }),
      pmtPidOfProgram_(kProgramNumbers, kNoProgram) {
  // The PAT and SDT PIDs are read from the start; PMT PIDs are read only once a PAT names them.
  reads_.set(kPatPid);
  reads_.set(kSdtPid);
}

bool ServiceTables::Push(int pid, std::span<const uint8_t> packet) {
  // These are reset here so that they describe only what this packet's sections changed.
  patChanged_ = false;
  pmtsChanged_.clear();
  // OnSection learns the PID from here, since the reader's callback gets only the section bytes.
  pidUnderWay_ = pid;
  std::unique_ptr<SectionReader>& reader = readers_[static_cast<std::size_t>(pid)];
  if (!reader) reader = std::make_unique<SectionReader>();
  reader->Push(packet, onSection_);
  return patChanged_ || !pmtsChanged_.empty();
}

void ServiceTables::OnSection(std::span<const uint8_t> section) {
  // The version is not in the key; a new version gives a new CRC, which is compared below. For
  // example, PID 0x11, table 0x42, extension 1 and section 0 give the key 0x1142000100.
  const uint64_t key = static_cast<uint64_t>(pidUnderWay_) << 32 | uint64_t{section[0]} << 24 |
                       uint64_t{section[3]} << 16 | uint64_t{section[4]} << 8 | section[6];
  const uint32_t crc = CrcOf(section);
  if (const auto seen = seen_.find(key); seen != seen_.end() && seen->second.crc == crc) {
    // A repeat of a section that was refused counts as damaged again each time it comes.
    damaged_ += seen->second.refused;
    return;
  }
  // A stream of ever new sections does not grow what is remembered without bound.
  if (seen_.size() >= kMostSectionsRemembered) seen_.clear();
  // Read is false only for a section of a gathered table that cannot be parsed.
  const bool refused = !Read(section, crc);
  damaged_ += refused;
  seen_[key] = {crc, refused};
}

bool ServiceTables::Read(std::span<const uint8_t> section, uint32_t crc) {
  if (pidUnderWay_ == kPatPid) return OnPat(section, crc);
  if (pidUnderWay_ == kSdtPid) return OnSdt(section, crc);
  return OnPmt(section);
}

bool ServiceTables::OnPat(std::span<const uint8_t> section, uint32_t crc) {
  // Another table_id on the PAT PID is no PAT: it is accepted as nothing to read, not counted as
  // damage.
  if (section[0] != kPatTableId) return true;
  std::optional<PatSection> read = ReadPatSection(section);
  if (!read) return false;
  // A section that is not yet current (current_next_indicator 0) is passed over.
  if (!read->head.current) return true;
  // The sections kept go: those seen before must be read again when they come, or a PAT that
  // went back to its earlier version would never be whole again.
  if (patSections_.StartsOver(read->head)) seen_.clear();
  // Only a section that changed the set and leaves it whole rebuilds the PAT.
  if (patSections_.Add(std::move(*read), crc) && patSections_.Whole()) TakePat();
  return true;
}

void ServiceTables::TakePat() {
  // The previous PAT's programs are cleared first, so that in the new one each program is taken
  // from its first entry in section order.
  for (const PatEntry& entry : pat_) pmtPidOfProgram_[entry.programNumber] = kNoProgram;
  std::vector<PatEntry> entries;
  for (const auto& [number, part] : patSections_.sections)
    for (const PatEntry& entry : part.second.entries) {
      int32_t& pid = pmtPidOfProgram_[entry.programNumber];
      if (pid != kNoProgram) continue;  // named before: one program is one service
      pid = entry.pid;
      entries.push_back(entry);
    }
  // The same transport_stream_id and the same entries change nothing, so the PMTs, the seen
  // sections and the change flag stay as they are.
  if (patId_ == patSections_.head->extension && entries == pat_) return;
  patId_ = patSections_.head->extension;
  pat_ = std::move(entries);
  // Program 0 names the network PID, not a PMT, so that PID is not opened; PID 0 and PIDs beyond
  // the range are left out as well.
  for (const PatEntry& entry : pat_)
    if (entry.programNumber != 0 && entry.pid > 0 && entry.pid < static_cast<int>(kPidCount))
      reads_.set(static_cast<std::size_t>(entry.pid));
  // A program the new PAT no longer names, or names on another PID, waits for its PMT anew.
  std::erase_if(pmts_, [this](const auto& kept) { return pmtPidOfProgram_[kept.first] != kept.second.pid; });
  seen_.clear();
  patChanged_ = true;
}

bool ServiceTables::OnPmt(std::span<const uint8_t> section) {
  if (section[0] != kPmtTableId) return true;  // other private sections share PMT PIDs
  std::optional<PmtSection> read = ReadPmtSection(section);
  if (!read) return false;
  const uint16_t program = read->head.extension;
  // A PMT arriving on a PID other than the one the PAT gives its program, or one for program 0, is
  // ignored without being counted as damage.
  if (pmtPidOfProgram_[program] != pidUnderWay_ || program == 0 || !read->head.current) return true;
  const auto known = pmts_.find(program);
  // A PMT whose version is already kept is no change, so it is not listed in pmtsChanged_.
  if (known != pmts_.end() && known->second.section.head.version == read->head.version) return true;
  pmts_.insert_or_assign(program, KeptPmt{pidUnderWay_, std::move(*read)});
  pmtsChanged_.push_back(program);
  return true;
}

bool ServiceTables::OnSdt(std::span<const uint8_t> section, uint32_t crc) {
  if (section[0] != kSdtActualTableId) return true;  // the SDT other, and the BATs that share the PID
  std::optional<SdtSection> read = ReadSdtSection(section);
  if (!read) return false;
  // An SDT actual for another transport stream than the PAT's is some other stream's.
  if (!read->head.current || (patId_ && read->head.extension != *patId_)) return true;
  if (sdt_.StartsOver(read->head)) seen_.clear();
  // The SDT sets no flag, so Push reports only changes to the PAT and the PMTs.
  sdt_.Add(std::move(*read), crc);
  return true;
}

std::optional<int> ServiceTables::PmtPidOf(uint16_t programNumber) const {
  const int32_t pid = pmtPidOfProgram_[programNumber];
  return pid != kNoProgram ? std::optional<int>(pid) : std::nullopt;
}

std::vector<int> ServiceTables::PatSectionsMissing() const {
  std::vector<int> missing;
  // The result is empty once a whole PAT has come, and also before any PAT section has arrived.
  if (patId_ || !patSections_.head) return missing;
  // For example, last_section_number 2 with only section 1 kept gives {0, 2}.
  for (int number = 0; number <= patSections_.head->lastSectionNumber; ++number)
    if (!patSections_.sections.contains(static_cast<uint8_t>(number))) missing.push_back(number);
  return missing;
}

const PmtSection* ServiceTables::PmtOf(uint16_t programNumber) const {
  const auto found = pmts_.find(programNumber);
  return found != pmts_.end() ? &found->second.section : nullptr;
}

std::unordered_map<uint16_t, const SdtService*> ServiceTables::SdtServicesById() const {
  std::unordered_map<uint16_t, const SdtService*> services;
  for (const auto& [number, part] : sdt_.sections)
    for (const SdtService& service : part.second.services) services.emplace(service.serviceId, &service);
  return services;
}

int64_t ServiceTables::damagedSections() const {
  int64_t damaged = damaged_;
  // Adds the sections each PID's reader lost before they could reach OnSection.
  for (const auto& reader : readers_)
    if (reader) damaged += reader->damaged();
  return damaged;
}
