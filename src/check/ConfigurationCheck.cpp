#include "check/ConfigurationCheck.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "check/OutputPidUses.h"
#include "config/Cp1252.h"
#include "config/ReceiverText.h"
#include "config/RecordOps.h"
#include "image/Capacity.h"
#include "image/ImageLayout.h"
#include "image/PsiSection.h"
#include "image/Sdt.h"

namespace {

// DVB limits a section to 1021 bytes.
constexpr int kDvbMaxSectionLength = 1021;
// PIDs 1..31 carry DVB's other tables (EIT, TDT, ...): legal for a ghost entry passing one through.
constexpr int16_t kHighestDvbTablePid = 31;

enum class PidClass { Ordinary, DeviceTable, NullPid, NotAPid, DvbTable };

PidClass ClassOf(int16_t pid) {
  if (pid < 0 || pid > kNoPid) return PidClass::NotAPid;
  if (pid == kNoPid) return PidClass::NullPid;
  if (pid == kPatPid || pid == kNitPid || pid == kSdtPid) return PidClass::DeviceTable;
  if (pid <= kHighestDvbTablePid) return PidClass::DvbTable;
  return PidClass::Ordinary;
}

// Why nothing of a program or ghost entry may leave on `pid`, for the classes that are errors.
std::string ReasonAgainst(int16_t pid) {
  switch (pid) {
    case kPatPid: return "the device sends its PAT there";
    case kNitPid: return "the device sends its NIT there";
    case kSdtPid: return "the device sends its SDT there";
    case kNoPid: return "it is the null PID and ends the input map";
    default: return "not a PID (PIDs run from 0 to 8191)";
  }
}

// "a", "a and b", "a, b and c"
std::string JoinList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

struct Context {
  const MuxConfig& cfg;
  std::vector<ProgramRef> programs;
  std::vector<OutputPidUse> uses;
  std::vector<Finding>& findings;

  Finding& Add(Severity severity, std::string_view code) {
    Finding& f = findings.emplace_back();
    f.severity = severity;
    f.code = code;
    return f;
  }
  std::string Label(int k) const { return ProgramLabel(programs[k]); }
};

using UseGroup = std::vector<const OutputPidUse*>;

void Concern(const Context& c, Finding& f, const OutputPidUse& use) {
  if (use.IsGhost()) {
    if (std::find(f.ghostEntries.begin(), f.ghostEntries.end(), use.slot + 1) == f.ghostEntries.end())
      f.ghostEntries.push_back(use.slot + 1);
  } else if (std::find(f.programs.begin(), f.programs.end(), c.programs[use.slot]) == f.programs.end()) {
    f.programs.push_back(c.programs[use.slot]);
  }
}

// "video and PCR of program 1 "BBC"", "audio 1 of program 2 "ITV" and ghost entry 3"
std::string DescribeUses(const Context& c, const UseGroup& uses) {
  std::vector<std::string> parts;
  std::vector<std::string> places;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const OutputPidUse& use = *uses[i];
    if (use.IsGhost()) {
      parts.push_back(UsePlace(use));
      continue;
    }
    places.push_back(UsePlace(use));
    const bool ownerEnds = i + 1 == uses.size() || uses[i + 1]->IsGhost() || uses[i + 1]->slot != use.slot;
    if (ownerEnds) {
      parts.push_back(JoinList(places) + " of " + c.Label(use.slot));
      places.clear();
    }
  }
  return JoinList(parts);
}

// " (input 1 PID 101)"; nothing for a PMT, which comes from no input.
std::string SourceText(const OutputPidUse& use) {
  if (use.IsPmt()) return {};
  return " (input " + std::to_string(use.input) + " PID " + std::to_string(use.pidIn) + ")";
}

// Sorts `items` by `key`, equal keys keeping their order.
template <class T, class Key>
void StableSortBy(std::vector<T>& items, Key key) {
  std::stable_sort(items.begin(), items.end(), [&key](const T& a, const T& b) { return key(a) < key(b); });
}

// Calls `each` with every run of neighbours in `items` whose keys are equal.
template <class T, class Key, class Each>
void ForEachRun(const std::vector<T>& items, Key key, Each each) {
  for (std::size_t from = 0; from < items.size();) {
    std::size_t to = from + 1;
    while (to < items.size() && key(items[to]) == key(items[from])) ++to;
    each(std::vector<T>(items.begin() + static_cast<std::ptrdiff_t>(from),
                        items.begin() + static_cast<std::ptrdiff_t>(to)));
    from = to;
  }
}

int16_t PidOutOf(const OutputPidUse* use) { return use->pidOut; }

// Splits `uses` into groups by `sameKey`, keeping the order of first appearance.
template <class Same>
std::vector<UseGroup> SplitBy(const UseGroup& uses, Same sameKey) {
  std::vector<UseGroup> groups;
  for (const OutputPidUse* use : uses) {
    auto group =
        std::find_if(groups.begin(), groups.end(), [&](const UseGroup& g) { return sameKey(*g.front(), *use); });
    if (group == groups.end())
      groups.push_back({use});
    else
      group->push_back(use);
  }
  return groups;
}

UseGroup AllUses(const Context& c) {
  UseGroup all;
  all.reserve(c.uses.size());
  for (const OutputPidUse& use : c.uses) all.push_back(&use);
  return all;
}

// What the tables carry of a name field, when receivers will show it otherwise than the tool does:
// `what` "shows on receivers as" what they show.
void CheckNameShown(Context& c, std::string_view field, const std::string& what, std::optional<int> slot) {
  const std::string_view carried = TrimBlanks(field);
  if (!ReceiversShowOtherwise(carried)) return;
  Finding& f = c.Add(Severity::Warning, finding_code::kNameShownOtherwise);
  if (slot) f.programs = {c.programs[*slot]};
  f.message = what + " \"" + Cp1252ToUtf8(carried) + "\" shows on receivers as \"" + AsReceiversShow(carried) +
              "\": the tables carry it in Windows-1252 without a DVB character table";
}

void CheckWholeConfiguration(Context& c) {
  if (IsEmptyConfiguration(c.cfg)) c.Add(Severity::Error, finding_code::kEmpty).message = kNothingToSend;
  if (std::optional<std::string> problem = ImageCapacityProblem(c.cfg))
    c.Add(Severity::Error, finding_code::kCapacity).message = std::move(*problem);
  const int n = StoredProgramCount(c.cfg);
  const int sdtLength = SdtSectionLength(n);
  if (sdtLength > kDvbMaxSectionLength)
    c.Add(Severity::Warning, finding_code::kSdtTooLong).message =
        std::to_string(n) + " programs make an SDT section of " + std::to_string(sdtLength) +
        " bytes, longer than the " + std::to_string(kDvbMaxSectionLength) + " DVB allows; some receivers refuse it";
  // The NIT, and with it the network name, goes out only with programs.
  if (n > 0) CheckNameShown(c, FieldText(c.cfg.A.NetworkName, sizeof c.cfg.A.NetworkName), "the network name", {});
}

// A stream or ghost entry whose input PID is the null PID or no PID at all: it leaves on its output
// PID but the device maps nothing to it.
bool TakesNoPid(const OutputPidUse& use) {
  const PidClass inClass = ClassOf(use.pidIn);
  return !use.IsPmt() && (inClass == PidClass::NullPid || inClass == PidClass::NotAPid);
}

void CheckNoInputPid(Context& c, const OutputPidUse& use) {
  const bool nullPid = ClassOf(use.pidIn) == PidClass::NullPid;
  Finding& f = c.Add(Severity::Error, nullPid ? finding_code::kReservedPid : finding_code::kNotAPid);
  f.pid = use.pidIn;
  f.input = use.input;
  const std::string place = use.IsGhost() ? UsePlace(use) : UsePlace(use) + " of " + c.Label(use.slot);
  // An empty PID IN field of the program editor is stored as the null PID: say so in its words.
  if (nullPid && !use.IsGhost())
    f.message = place + " has PID OUT " + std::to_string(use.pidOut) + " but no PID IN: nothing is carried on it";
  else
    f.message = place + " takes input " + std::to_string(use.input) + " PID " + std::to_string(use.pidIn) + ": " +
                ReasonAgainst(use.pidIn);
  Concern(c, f, use);
}

// PIDs that a program or ghost entry must not leave on: the device's own tables, the null PID,
// values that are no PID; and, for programs only, the PIDs of DVB's other tables. Then the streams
// and ghost entries that take no input PID.
void CheckPidRanges(Context& c) {
  const auto checkOwner = [&c](const UseGroup& owner) {
    for (const UseGroup& onPid : SplitBy(owner, SamePidOut)) {
      const OutputPidUse& first = *onPid.front();
      const PidClass pidClass = ClassOf(first.pidOut);
      if (pidClass == PidClass::Ordinary || (pidClass == PidClass::DvbTable && first.IsGhost())) continue;
      const std::string what = "PID " + std::to_string(first.pidOut) + " is " + DescribeUses(c, onPid) +
                               (first.IsGhost() ? SourceText(first) : std::string()) + ": ";
      Finding& f = pidClass == PidClass::DvbTable  ? c.Add(Severity::Warning, finding_code::kDvbReservedPid)
                   : pidClass == PidClass::NotAPid ? c.Add(Severity::Error, finding_code::kNotAPid)
                                                   : c.Add(Severity::Error, finding_code::kReservedPid);
      f.pid = first.pidOut;
      f.message = what + (pidClass == PidClass::DvbTable ? "PIDs 1 to 31 are kept for other DVB tables"
                                                         : ReasonAgainst(first.pidOut));
      Concern(c, f, first);
    }
    for (const OutputPidUse* use : owner)
      if (TakesNoPid(*use)) CheckNoInputPid(c, *use);
  };
  // The uses come in owner order already.
  const auto ownerOf = [](const OutputPidUse* use) { return std::pair(use->IsGhost(), use->slot); };
  ForEachRun(AllUses(c), ownerOf, checkOwner);
}

// The uses that take packets from somewhere: a PMT, or a stream or ghost entry with an input PID.
UseGroup FedUses(const Context& c) {
  UseGroup fed;
  for (const OutputPidUse* use : AllUses(c))
    if (!TakesNoPid(*use)) fed.push_back(use);
  return fed;
}

// One output PID fed by two different sources. The same source on one PID in several places (a PCR
// on its video PID, one audio shared by two programs of an input) is sharing, not a clash.
void CheckPidClashes(Context& c) {
  UseGroup fed = FedUses(c);
  StableSortBy(fed, PidOutOf);
  ForEachRun(fed, PidOutOf, [&c](const UseGroup& onPid) {
    const int16_t pid = onPid.front()->pidOut;
    if (ClassOf(pid) == PidClass::NotAPid || ClassOf(pid) == PidClass::NullPid) return;
    const std::vector<UseGroup> sources = SplitBy(onPid, SameSource);
    if (sources.size() < 2) return;
    Finding& f = c.Add(Severity::Error, finding_code::kPidClash);
    f.pid = pid;
    std::vector<std::string> parts;
    for (const UseGroup& source : sources) parts.push_back(DescribeUses(c, source) + SourceText(*source.front()));
    f.message = "PID " + std::to_string(pid) + " is " + JoinList(parts);
    for (const OutputPidUse* use : onPid) Concern(c, f, *use);
  });
}

// One (input, input PID) sent out on two different PIDs: the device may not copy a PID.
void CheckDuplicatedInputPids(Context& c) {
  UseGroup mapped;
  for (const OutputPidUse* use : FedUses(c))
    if (!use->IsPmt()) mapped.push_back(use);
  // Mapped uses share a source exactly when they share (input, input PID).
  const auto sourceOf = [](const OutputPidUse* use) { return std::pair(use->input, use->pidIn); };
  StableSortBy(mapped, sourceOf);
  ForEachRun(mapped, sourceOf, [&c](const UseGroup& source) {
    const std::vector<UseGroup> outputs = SplitBy(source, SamePidOut);
    if (outputs.size() < 2) return;
    const OutputPidUse& first = *source.front();
    Finding& f = c.Add(Severity::Warning, finding_code::kDuplicatedInputPid);
    f.pid = first.pidIn;
    f.input = first.input;
    std::vector<std::string> parts;
    for (const UseGroup& out : outputs)
      parts.push_back(std::to_string(out.front()->pidOut) + " (" + DescribeUses(c, out) + ")");
    f.message = "input " + std::to_string(first.input) + " PID " + std::to_string(first.pidIn) + " leaves on PIDs " +
                JoinList(parts) + "; the device may not copy one PID to two";
    for (const OutputPidUse* use : source) Concern(c, f, *use);
  });
}

// Programs that share a key, in program order, for each key held by two or more.
template <class Key, class Each>
void ForEachShared(const std::vector<Key>& keyOfProgram, Each each) {
  std::vector<int> order(keyOfProgram.size());
  std::iota(order.begin(), order.end(), 0);
  const auto key = [&keyOfProgram](int k) -> const Key& { return keyOfProgram[k]; };
  StableSortBy(order, key);
  ForEachRun(order, key, [&](const std::vector<int>& slots) {
    if (slots.size() >= 2) each(key(slots.front()), slots);
  });
}

std::vector<std::string> Labels(const Context& c, const std::vector<int>& slots) {
  std::vector<std::string> labels;
  for (int k : slots) labels.push_back(c.Label(k));
  return labels;
}

// Two programs that send the very same streams of one input on the very same PIDs: sharing one
// stream is fine, but sharing them all is one service on air twice, under two service IDs and PMTs.
void CheckProgramsSentTwice(Context& c) {
  using Route = std::tuple<int16_t, int16_t, int16_t>;  // input, input PID, output PID
  std::vector<std::vector<Route>> routes(c.programs.size());
  for (const OutputPidUse* use : FedUses(c))
    if (!use->IsPmt() && !use->IsGhost()) routes[use->slot].emplace_back(use->input, use->pidIn, use->pidOut);
  for (std::vector<Route>& program : routes) {
    std::sort(program.begin(), program.end());
    program.erase(std::unique(program.begin(), program.end()), program.end());
  }
  ForEachShared(routes, [&c](const std::vector<Route>& shared, const std::vector<int>& slots) {
    if (shared.empty()) return;
    Finding& f = c.Add(Severity::Error, finding_code::kPidClash);
    for (int k : slots) f.programs.push_back(c.programs[k]);
    f.pid = std::get<2>(shared.front());
    std::vector<std::string> pids;
    for (const Route& route : shared) pids.push_back(std::to_string(std::get<2>(route)));
    f.message = JoinList(Labels(c, slots)) + " send the same streams of input " +
                std::to_string(std::get<0>(shared.front())) + " on the same PIDs " + JoinList(pids) +
                ": one service goes on air twice";
  });
}

void CheckPrograms(Context& c) {
  const int n = StoredProgramCount(c.cfg);
  std::vector<uint16_t> serviceIds(static_cast<std::size_t>(n));
  std::vector<std::string_view> names(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const ProgramEntry& p = c.cfg.A.Programs[k];
    serviceIds[k] = p.ServiceId;
    names[k] = ServiceNameOf(c.cfg, k);
    if (p.ServiceId == 0) {
      Finding& f = c.Add(Severity::Error, finding_code::kServiceIdZero);
      f.programs = {c.programs[k]};
      f.serviceId = 0;
      f.message = c.Label(k) + " has service ID 0, which the PAT keeps for the NIT";
    }
    if (p.PcrPidIn != kNoPid && p.PcrPidOut == kNoPid) {
      Finding& f = c.Add(Severity::Warning, finding_code::kPcrNotAnnounced);
      f.programs = {c.programs[k]};
      f.pid = p.PcrPidIn;
      f.input = c.cfg.A.InputOfProgram[k];
      f.message = c.Label(k) + " takes a PCR from input PID " + std::to_string(p.PcrPidIn) +
                  " but sends it out on no PID: its PMT announces no PCR";
    }
    if (names[k].empty()) {
      Finding& f = c.Add(Severity::Warning, finding_code::kEmptyName);
      f.programs = {c.programs[k]};
      f.message = "program " + std::to_string(k + 1) + " has no service name";
    }
    const ServiceEntry& service = c.cfg.A.Services[k];
    const std::string program = "program " + std::to_string(k + 1);
    CheckNameShown(c, FieldText(service.ServiceName, sizeof service.ServiceName), program + "'s name", k);
    CheckNameShown(c, FieldText(service.ProviderName, sizeof service.ProviderName), program + "'s provider", k);
  }
  ForEachShared(serviceIds, [&c](uint16_t id, const std::vector<int>& slots) {
    Finding& f = c.Add(Severity::Error, finding_code::kServiceIdTwice);
    for (int k : slots) f.programs.push_back(c.programs[k]);
    f.serviceId = id;
    f.message = JoinList(Labels(c, slots)) + " have the same service ID " + std::to_string(id);
  });
  ForEachShared(names, [&c](std::string_view name, const std::vector<int>& slots) {
    if (name.empty()) return;
    Finding& f = c.Add(Severity::Warning, finding_code::kNameTwice);
    for (int k : slots) f.programs.push_back(c.programs[k]);
    f.message = JoinList(Labels(c, slots)) + " have the same name; the editors find programs by name";
  });
}

// Whole-configuration findings first, then by first program, then by first ghost entry.
int OrderOf(const Finding& f) {
  if (!f.programs.empty()) return f.programs.front().number;
  if (!f.ghostEntries.empty()) return kMaxPrograms + f.ghostEntries.front();
  return 0;
}

}  // namespace

std::vector<Finding> CheckConfiguration(const MuxConfig& cfg) {
  std::vector<Finding> findings;
  Context c{cfg, {}, OutputPidUses(cfg), findings};
  for (int k = 0; k < StoredProgramCount(cfg); ++k) c.programs.push_back(ProgramRefOf(cfg, k));
  CheckWholeConfiguration(c);
  CheckPidRanges(c);
  CheckPidClashes(c);
  CheckProgramsSentTwice(c);
  CheckDuplicatedInputPids(c);
  CheckPrograms(c);
  for (Finding& f : findings) {
    std::sort(f.programs.begin(), f.programs.end(),
              [](const ProgramRef& a, const ProgramRef& b) { return a.number < b.number; });
    std::sort(f.ghostEntries.begin(), f.ghostEntries.end());
  }
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.severity != b.severity) return a.severity == Severity::Error;
    return OrderOf(a) < OrderOf(b);
  });
  return findings;
}

std::string_view SeverityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

bool HasError(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; });
}

std::string FindingsSummary(const std::vector<Finding>& findings) {
  if (findings.empty()) return "No problems found.";
  const auto errors = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; }));
  const std::size_t warnings = findings.size() - errors;
  return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
         (warnings == 1 ? " warning." : " warnings.");
}
