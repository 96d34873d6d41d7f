/*
 * Compares each section the configuration's image announces with the on-air section under the same
 * key, then sweeps the on-air sections for keys nothing announces. About fills each Finding and
 * builds the table's name. A section equal but for version and CRC is listed in `matches` instead.
 * Differing sections are explained through SectionDifferences, or by their first differing byte
 * when no reader shows a field apart.
 */
#include "onair/TableFindings.h"

#include <algorithm>

#include "check/ProgramRef.h"
#include "config/HexText.h"
#include "image/PsiSection.h"
#include "onair/TableDifferences.h"

namespace {

// The program whose PMT is on `pid` with program_number `number`.
std::optional<int> ProgramOfPmt(const MuxConfig& cfg, int pid, int number) {
  // A program counts only when both its PMT PID and its service_id match the key, so programs
  // sharing one PMT PID are told apart by program_number.
  for (int k = 0; k < StoredProgramCount(cfg); ++k)
    if (cfg.A.PmtPidOfProgram[k] == pid && cfg.A.Programs[k].ServiceId == number) return k;
  return std::nullopt;
}

// The table a section belongs to, as findings name it, and the finding to fill.
Finding About(const MuxConfig& cfg, const SectionKey& key, std::string_view code, std::string& name) {
  Finding f;
  f.code = code;
  f.pid = key.pid;
  const std::string pid = " (PID " + std::to_string(key.pid) + ")";
  switch (key.tableId) {
    case kPatTableId: name = "PAT" + pid; break;
    case kNitActualTableId: name = "NIT" + pid; break;
    case kSdtActualTableId: name = "SDT" + pid; break;
    case kPmtTableId:
      // For a PMT the key's extension is the program_number; an unknown one is named by that
      // number alone.
      if (const auto k = ProgramOfPmt(cfg, key.pid, key.extension)) {
        f.programs.push_back(ProgramRefOf(cfg, *k));
        name = ProgramLabel(f.programs.back()) + ": PMT" + pid;
      } else {
        name = "PMT of program_number " + std::to_string(key.extension) + pid;
      }
      f.serviceId = key.extension;
      break;
    default: name = "table_id " + std::to_string(key.tableId) + pid; break;
  }
  // Section 0 goes unnumbered: "PAT (PID 0)", then "PAT (PID 0) section 1".
  if (key.number > 0) name += " section " + std::to_string(key.number);
  return f;
}

// Where two sections that every reader reads alike differ: in bits no reader gives (reserved bits,
// the private indicator), named by the first byte.
std::string UndecodedDifference(const SectionBytes& onAir, const SectionBytes& configured) {
  const auto [a, b] = std::ranges::mismatch(onAir, configured);
  // One section ending before any byte differs means they differ only in length, so no byte can be
  // named.
  if (a == onAir.end() || b == configured.end()) return "bytes no reader decodes";
  return "bytes no reader decodes, the first of them byte " + std::to_string(a - onAir.begin()) + ": on air " +
         HexText(*a) + ", configured " + HexText(*b);
}

}  // namespace

std::vector<Finding> TableFindings(const MuxConfig& cfg, const SectionMap& expected, const SectionMap& onAir,
                                   const std::set<int>& passedPmtPids, std::vector<std::string>& matches) {
  std::vector<Finding> findings;
  for (const auto& [key, configured] : expected) {
    std::string name;
    const auto found = onAir.find(key);
    if (found == onAir.end()) {
      Finding f = About(cfg, key, kTableMissing, name);
      f.message = name + ": not on air";
      findings.push_back(std::move(f));
    } else if (SameButVersion(found->second, configured)) {
      // Only the name is wanted; the finding is dropped.
      About(cfg, key, {}, name);
      matches.push_back(name + " as configured");
    } else {
      Finding f = About(cfg, key, kTableDiffers, name);
      const auto differences = SectionDifferences(found->second, configured);
      f.message = name + " differs: ";
      // Every reader agreeing while SameButVersion fails leaves a difference in undecoded bits or
      // in length.
      if (differences.empty()) f.message += UndecodedDifference(found->second, configured);
      for (std::size_t i = 0; i < differences.size(); ++i) f.message += (i ? "; " : "") + differences[i];
      findings.push_back(std::move(f));
    }
  }
  for (const auto& [key, section] : onAir) {
    // PMTs passed from the input are not compared, so they are not reported as unannounced either.
    if (expected.count(key) || (key.tableId == kPmtTableId && passedPmtPids.count(key.pid))) continue;
    std::string name;
    Finding f = About(cfg, key, kTableNotConfigured, name);
    f.message = name + ": on air, the configuration announces none";
    findings.push_back(std::move(f));
  }
  return findings;
}
