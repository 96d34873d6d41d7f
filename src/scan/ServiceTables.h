#pragma once
// The tables an input announces its services by, gathered from its PSI PIDs as the packets come:
// the PAT (all its sections, by section_number), the PMT of each program it names, and the SDT
// actual (its several sections merged; the SDT other describes other streams and is passed over).
// A later version of a table replaces the one before. Each section costs work in its own size, not
// in the size of its table: a PAT of tens of thousands of programs is put together again only when
// one of its sections changed, and a PMT finds its program by number.

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "image/TsHeader.h"
#include "ts/PsiTables.h"
#include "ts/SectionReader.h"

class ServiceTables {
 public:
  ServiceTables();

  // Whether packets of `pid` carry a table gathered here: the PAT, the SDT, a PMT the PAT names.
  bool Reads(int pid) const { return reads_[static_cast<std::size_t>(pid)]; }
  // Takes the next packet of such a PID; true when what the PAT or a PMT announces changed.
  bool Push(int pid, std::span<const uint8_t> packet);
  // What that packet changed: the PAT (so any program), or the PMTs of these programs.
  bool patChanged() const { return patChanged_; }
  const std::vector<uint16_t>& pmtsChanged() const { return pmtsChanged_; }

  // The PAT, once all its sections have come: its transport_stream_id and entries, in order, each
  // program once (a PAT that names a program twice names it by its first entry).
  std::optional<uint16_t> transportStreamId() const { return patId_; }
  const std::vector<PatEntry>& patEntries() const { return pat_; }
  // The PID the PAT gives the program's PMT, when it names the program.
  std::optional<int> PmtPidOf(uint16_t programNumber) const;
  // While no whole PAT has come: the section numbers of the one under way that have not.
  std::vector<int> PatSectionsMissing() const;
  // The program's PMT, when a whole one came on the PID the PAT gives it.
  const PmtSection* PmtOf(uint16_t programNumber) const;
  // The services the SDT actual describes, by service ID (the first entry of each).
  std::unordered_map<uint16_t, const SdtService*> SdtServicesById() const;
  // Sections of these tables lost to damage: a CRC that fails, a packet lost inside, loops that run
  // past the section's end.
  int64_t damagedSections() const;

 private:
  // The sections of one version of a table, by section_number, each with its CRC.
  template <typename Section>
  struct SectionSet {
    std::optional<TableHead> head;
    std::map<uint8_t, std::pair<uint32_t, Section>> sections;
    // Whether a section with this head starts the set over: another version or table extent.
    bool StartsOver(const TableHead& added) const;
    // Keeps `section`, starting over when StartsOver says; false when the same section was kept
    // already.
    bool Add(Section section, uint32_t crc);
    bool Whole() const { return head && sections.size() == std::size_t{head->lastSectionNumber} + 1u; }
  };

  struct KeptPmt {
    int pid = 0;  // where it came
    PmtSection section;
  };

  // A section seen before on its PID (the same table, extension, number and CRC), as tables recur
  // many times a second: read once. Whether it was refused then, so it is counted again.
  struct Seen {
    uint32_t crc = 0;
    bool refused = false;
  };

  void OnSection(std::span<const uint8_t> section);
  // Reads the section into the tables (nothing when it is of no table gathered here); false when it
  // is one of theirs that cannot be read.
  bool Read(std::span<const uint8_t> section, uint32_t crc);
  bool OnPat(std::span<const uint8_t> section, uint32_t crc);
  bool OnPmt(std::span<const uint8_t> section);
  bool OnSdt(std::span<const uint8_t> section, uint32_t crc);
  // Puts the PAT together from its sections, once they have all come and one of them changed.
  void TakePat();

  std::bitset<kPidCount> reads_;
  std::vector<std::unique_ptr<SectionReader>> readers_;  // by PID, made when a PID is first read
  // By PID, table_id, extension and section_number; forgotten when the PAT changes, so the PMTs of
  // the programs it names anew are read again.
  std::unordered_map<uint64_t, Seen> seen_;
  SectionReader::OnSection onSection_;  // made once: no function object per packet
  int pidUnderWay_ = 0;
  bool patChanged_ = false;
  std::vector<uint16_t> pmtsChanged_;

  SectionSet<PatSection> patSections_;
  std::optional<uint16_t> patId_;
  std::vector<PatEntry> pat_;
  std::vector<int32_t> pmtPidOfProgram_;  // by program_number, as pat_ gives it; -1 for none
  std::map<uint16_t, KeptPmt> pmts_;
  SectionSet<SdtSection> sdt_;
  int64_t damaged_ = 0;  // whole sections the table readers refused
};
