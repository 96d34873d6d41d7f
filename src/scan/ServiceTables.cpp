#include "scan/ServiceTables.h"

#include <algorithm>

#include "image/PsiSection.h"

namespace {
constexpr std::size_t kMostSectionsRemembered = 4096;
}  // namespace

template <typename Section>
void ServiceTables::SectionSet<Section>::Add(Section section) {
  const TableHead& added = section.head;
  if (!head || head->version != added.version || head->lastSectionNumber != added.lastSectionNumber ||
      head->extension != added.extension) {
    sections.clear();
    head = added;
  }
  if (added.sectionNumber <= added.lastSectionNumber) sections.insert_or_assign(added.sectionNumber, std::move(section));
}

ServiceTables::ServiceTables() : onSection_([this](std::span<const uint8_t> section) { OnSection(section); }) {
  reads_.set(kPatPid);
  reads_.set(kSdtPid);
}

bool ServiceTables::Push(int pid, std::span<const uint8_t> packet) {
  patChanged_ = false;
  pmtsChanged_.clear();
  pidUnderWay_ = pid;
  readers_[pid].Push(packet, onSection_);
  return patChanged_ || !pmtsChanged_.empty();
}

void ServiceTables::OnSection(std::span<const uint8_t> section) {
  // SectionReader hands on long-form sections only: the head and the CRC are there.
  const uint64_t key = static_cast<uint64_t>(pidUnderWay_) << 32 | uint64_t{section[0]} << 24 |
                       uint64_t{section[3]} << 16 | uint64_t{section[4]} << 8 | section[6];
  const std::span<const uint8_t> crcBytes = section.last(4);
  const uint32_t crc = uint32_t{crcBytes[0]} << 24 | uint32_t{crcBytes[1]} << 16 | uint32_t{crcBytes[2]} << 8 | crcBytes[3];
  if (const auto seen = seen_.find(key); seen != seen_.end() && seen->second.crc == crc) {
    damaged_ += seen->second.refused;
    return;
  }
  // A stream of ever new sections does not grow what is remembered without bound.
  if (seen_.size() >= kMostSectionsRemembered) seen_.clear();
  const bool refused = !Read(section);
  damaged_ += refused;
  seen_[key] = {crc, refused};
}

bool ServiceTables::Read(std::span<const uint8_t> section) {
  if (pidUnderWay_ == kPatPid) return OnPat(section);
  if (pidUnderWay_ == kSdtPid) return OnSdt(section);
  return OnPmt(section);
}

bool ServiceTables::OnPat(std::span<const uint8_t> section) {
  if (section[0] != kPatTableId) return true;
  std::optional<PatSection> read = ReadPatSection(section);
  if (!read) return false;
  if (!read->head.current) return true;
  patSections_.Add(std::move(*read));
  if (!patSections_.Whole()) return true;
  std::vector<PatEntry> entries;
  for (const auto& [number, part] : patSections_.sections)
    entries.insert(entries.end(), part.entries.begin(), part.entries.end());
  const bool same = patId_ == patSections_.head->extension && entries.size() == pat_.size() &&
                    std::equal(entries.begin(), entries.end(), pat_.begin(), [](const PatEntry& a, const PatEntry& b) {
                      return a.programNumber == b.programNumber && a.pid == b.pid;
                    });
  if (same) return true;
  patId_ = patSections_.head->extension;
  pat_ = std::move(entries);
  for (const PatEntry& entry : pat_)
    if (entry.programNumber != 0 && entry.pid > 0 && entry.pid < static_cast<int>(kPidCount))
      reads_.set(static_cast<std::size_t>(entry.pid));
  // A program the new PAT no longer names, or names on another PID, waits for its PMT anew.
  std::erase_if(pmts_, [this](const auto& kept) {
    return std::ranges::none_of(pat_, [&](const PatEntry& entry) {
      return entry.programNumber == kept.first && entry.pid == kept.second.pid;
    });
  });
  seen_.clear();
  patChanged_ = true;
  return true;
}

bool ServiceTables::OnPmt(std::span<const uint8_t> section) {
  if (section[0] != kPmtTableId) return true;  // other private sections share PMT PIDs
  std::optional<PmtSection> read = ReadPmtSection(section);
  if (!read) return false;
  const uint16_t program = read->head.extension;
  const bool named = std::ranges::any_of(
      pat_, [&](const PatEntry& entry) { return entry.programNumber == program && entry.pid == pidUnderWay_; });
  if (!named || !read->head.current) return true;
  const auto known = pmts_.find(program);
  if (known != pmts_.end() && known->second.section.head.version == read->head.version) return true;
  pmts_.insert_or_assign(program, KeptPmt{pidUnderWay_, std::move(*read)});
  pmtsChanged_.push_back(program);
  return true;
}

bool ServiceTables::OnSdt(std::span<const uint8_t> section) {
  if (section[0] != kSdtActualTableId) return true;  // the SDT other, and the BATs that share the PID
  std::optional<SdtSection> read = ReadSdtSection(section);
  if (!read) return false;
  // An SDT actual for another transport stream than the PAT's is some other stream's.
  if (read->head.current && (!patId_ || read->head.extension == *patId_)) sdt_.Add(std::move(*read));
  return true;
}

const PmtSection* ServiceTables::PmtOf(uint16_t programNumber) const {
  const auto found = pmts_.find(programNumber);
  return found != pmts_.end() ? &found->second.section : nullptr;
}

const SdtService* ServiceTables::SdtServiceOf(uint16_t serviceId) const {
  for (const auto& [number, part] : sdt_.sections)
    for (const SdtService& service : part.services)
      if (service.serviceId == serviceId) return &service;
  return nullptr;
}

int64_t ServiceTables::damagedSections() const {
  int64_t damaged = damaged_;
  for (const auto& [pid, reader] : readers_) damaged += reader.damaged();
  return damaged;
}
