#include "scan/ServiceTables.h"

#include <algorithm>

#include "image/PsiSection.h"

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
  changed_ = false;
  pidUnderWay_ = pid;
  readers_[pid].Push(packet, onSection_);
  return changed_;
}

void ServiceTables::OnSection(std::span<const uint8_t> section) {
  if (pidUnderWay_ == kPatPid)
    OnPat(section);
  else if (pidUnderWay_ == kSdtPid)
    OnSdt(section);
  else
    OnPmt(section);
}

void ServiceTables::OnPat(std::span<const uint8_t> section) {
  if (section[0] != kPatTableId) return;
  std::optional<PatSection> read = ReadPatSection(section);
  if (!read) {
    ++damaged_;
    return;
  }
  if (!read->head.current) return;
  patSections_.Add(std::move(*read));
  if (!patSections_.Whole()) return;
  std::vector<PatEntry> entries;
  for (const auto& [number, part] : patSections_.sections)
    entries.insert(entries.end(), part.entries.begin(), part.entries.end());
  const bool same = patId_ == patSections_.head->extension && entries.size() == pat_.size() &&
                    std::equal(entries.begin(), entries.end(), pat_.begin(), [](const PatEntry& a, const PatEntry& b) {
                      return a.programNumber == b.programNumber && a.pid == b.pid;
                    });
  if (same) return;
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
  changed_ = true;
}

void ServiceTables::OnPmt(std::span<const uint8_t> section) {
  if (section[0] != kPmtTableId) return;  // other private sections share PMT PIDs
  std::optional<PmtSection> read = ReadPmtSection(section);
  if (!read) {
    ++damaged_;
    return;
  }
  const uint16_t program = read->head.extension;
  const bool named = std::ranges::any_of(
      pat_, [&](const PatEntry& entry) { return entry.programNumber == program && entry.pid == pidUnderWay_; });
  if (!named || !read->head.current) return;
  const auto known = pmts_.find(program);
  if (known != pmts_.end() && known->second.section.head.version == read->head.version) return;
  pmts_.insert_or_assign(program, KeptPmt{pidUnderWay_, std::move(*read)});
  changed_ = true;
}

void ServiceTables::OnSdt(std::span<const uint8_t> section) {
  if (section[0] != kSdtActualTableId) return;  // the SDT other, and the BATs that share the PID
  std::optional<SdtSection> read = ReadSdtSection(section);
  if (!read) {
    ++damaged_;
    return;
  }
  // An SDT actual for another transport stream than the PAT's is some other stream's.
  if (!read->head.current || (patId_ && read->head.extension != *patId_)) return;
  sdt_.Add(std::move(*read));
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
