/*
 * Labels each output PID of a configuration for the findings. The constructor starts with the
 * tables the device makes and the null packets. It then joins every use that OutputPidUses reports
 * into one label per PID and adds " (PID n)" at the end. Of answers any PID, and a PID that is not
 * configured gets a plain label.
 */
#include "onair/PidPlaces.h"

#include <algorithm>

#include "check/OutputPidUses.h"
#include "image/PsiSection.h"

namespace {

std::string WithPid(const std::string& what, int pid) { return what + " (PID " + std::to_string(pid) + ")"; }

// Adds a use to the place: "program 1 \"BBC\" video" then " and PCR" for the same program.
void AddUse(PidPlace& place, std::string& lastOwner, const std::string& owner, const std::string& what) {
  // For example, video and then PCR of one program give "program 1 \"BBC\" video and PCR", and a
  // use from another owner is added after a comma.
  const std::string whole = what.empty() ? owner : owner + " " + what;
  if (place.label.empty()) place.label = whole;
  else if (owner == lastOwner) place.label += " and " + what;
  else place.label += ", " + whole;
  lastOwner = owner;
}

}  // namespace

PidPlaces::PidPlaces(const MuxConfig& cfg) {
  // These are marked configured before any use is seen, so a PID that no program uses is still
  // known.
  places_[kPatPid] = {"PAT", {}, {}, true};
  places_[kNitPid] = {"NIT", {}, {}, true};
  places_[kSdtPid] = {"SDT", {}, {}, true};
  places_[kNullPid] = {"null packets", {}, {}, true};
  std::map<int, std::string> lastOwner;
  for (const OutputPidUse& use : OutputPidUses(cfg)) {
    // Uses at or above the null PID, and negative ones, are skipped, so the null packets keep
    // their own label.
    if (use.pidOut < 0 || use.pidOut >= kNullPid) continue;
    PidPlace& place = places_[use.pidOut];
    if (use.IsGhost()) {
      // A ghost entry has no use of its own, so the label is just its 1-based number.
      AddUse(place, lastOwner[use.pidOut], "ghost entry " + std::to_string(use.slot + 1), "");
      place.ghostEntries.push_back(use.slot + 1);
    } else {
      const ProgramRef program = ProgramRefOf(cfg, use.slot);
      AddUse(place, lastOwner[use.pidOut], ProgramLabel(program), UsePlace(use));
      if (std::find(place.programs.begin(), place.programs.end(), program) == place.programs.end())
        place.programs.push_back(program);
    }
    place.configured = true;
    // PMTs are left out, and each PID is kept once, in the order it is first met.
    if (!use.IsPmt() && std::find(streamPids_.begin(), streamPids_.end(), use.pidOut) == streamPids_.end())
      streamPids_.push_back(use.pidOut);
  }
  // The PID is added once, after all uses are joined, so it never appears in the middle of a
  // label.
  for (auto& [pid, place] : places_) place.label = WithPid(place.label, pid);
}

PidPlace PidPlaces::Of(int pid) const {
  const auto found = places_.find(pid);
  if (found != places_.end()) return found->second;
  // An unconfigured PID has no entry, so it gets no programs and no ghost entries.
  return {"PID " + std::to_string(pid), {}, {}, false};
}
