/*
 * Decides and performs the program editor's commit. DecideCommit runs its checks in a fixed order:
 * the field checks, then the slot choice, the program capacity, the per-input PID limit, the
 * replace question and finally the PMT check. It returns the first refusal, a decline, or a
 * ProgramToWrite. WriteProgram then copies that ProgramToWrite into its slot of the record. Every
 * loop over stored programs is bounded by the clamped row count, so a larger table row count never
 * reads past the record's slots.
 */
#include "editors/ProgramCommitRules.h"

#include <algorithm>

#include "config/Cp1252.h"
#include "config/Pacing.h"
#include "config/RecordOps.h"

namespace {

bool BlankAfterTrim(std::string_view text) { return TrimBlanks(text).empty(); }

// Keeps loops inside the record's program array: a rowCount of 120 yields 100 and a negative one
// yields 0.
int StoredRows(ProgramTableState table) { return std::clamp(table.rowCount, 0, kMaxPrograms); }

// Steps that look only at which fields hold text.
std::string_view EntryFieldsProblem(const ProgramEntryTexts& t, const MuxConfig& cfg, ProgramTableState table) {
  // The service id and the PMT must both hold text, while the PCR needs only one of its two sides;
  // a field holding nothing but blanks counts as empty.
  if (BlankAfterTrim(t.serviceId) || BlankAfterTrim(t.pmt) || (BlankAfterTrim(t.pcr.in) && BlankAfterTrim(t.pcr.out)))
    return kFillPmtAndPcr;
  if (ServiceIdOutOfRange(t.serviceId)) return kServiceIdRange;
  if (ServiceIdInList(cfg, table, t.serviceId)) return kServiceIdInList;

  const bool anyOutput = !BlankAfterTrim(t.video.out) ||
                         std::any_of(t.audio.begin(), t.audio.end(), [](auto& a) { return !BlankAfterTrim(a.out); }) ||
                         std::any_of(t.data.begin(), t.data.end(), [](auto& d) { return !BlankAfterTrim(d.out); });
  if (!anyOutput) return kFillOneStream;

  auto bothFilled = [](const StreamPidTexts& s) { return !s.in.empty() && !s.out.empty(); };
  if (std::none_of(t.audio.begin(), t.audio.end(), bothFilled) && std::none_of(t.data.begin(), t.data.end(), bothFilled))
    return kFillOneAudio;

  const bool noAudioText = std::all_of(t.audio.begin(), t.audio.end(), [](auto& a) { return a.in.empty() && a.out.empty(); });
  // When video in and out are both filled but every audio field is empty, the entry is refused
  // even if a data pair is filled.
  if (!t.video.in.empty() && !t.video.out.empty() && noAudioText) return kFillOneAudioPair;
  return {};
}

}  // namespace

std::optional<int16_t> ProgramNamed(const MuxConfig& cfg, int slots, std::string_view name) {
  const std::string_view wanted = TrimBlanks(name);
  // The first slot whose name equals the trimmed name wins, so a duplicated name always resolves
  // to its lowest slot.
  for (int i = 0; i < std::clamp(slots, 0, kMaxPrograms); ++i)
    if (ServiceNameOf(cfg, i) == wanted) return static_cast<int16_t>(i);
  return std::nullopt;
}

ProgramSlot FindProgramSlot(const MuxConfig& cfg, ProgramTableState table, std::string_view name) {
  const int rows = StoredRows(table);
  ProgramSlot result;
  // A selected row is rewritten in place and the count stays the same; with no selection the
  // program is appended, so 5 rows give slot 5 and a count of 6. A name match overrides both and
  // keeps the count.
  if (table.selectedRow >= 0) {
    result = {static_cast<int16_t>(table.selectedRow), static_cast<int16_t>(rows), false};
  } else {
    result = {static_cast<int16_t>(rows), static_cast<int16_t>(rows + 1), false};
  }
  if (const auto named = ProgramNamed(cfg, rows, name)) return {*named, static_cast<int16_t>(rows), true};
  return result;
}

bool ServiceIdOutOfRange(std::string_view text) {
  // Reached only with text, because EntryFieldsProblem has already refused a blank service id.
  if (text.empty()) return false;
  const auto number = LeadingNumber(text, PidRadix::Decimal);
  // "70000" and "-1" are out of range, and "abc" is out because it holds no number.
  return !number || *number < 0 || *number > kHighestServiceId;
}

bool ServiceIdInList(const MuxConfig& cfg, ProgramTableState table, std::string_view serviceIdText) {
  // Rewriting a selected row skips this check, so the program may keep its own service id.
  if (table.selectedRow >= 0) return false;
  const int64_t wanted = LeadingDecimal(serviceIdText);
  for (int i = 0; i < StoredRows(table); ++i)
    if (cfg.A.Programs[i].ServiceId == wanted) return true;
  return false;
}

CommitDecision DecideCommit(const MuxConfig& cfg, ProgramTableState table, const ProgramEntryTexts& texts,
                            const ProgramEntryChoices& choices, PidRadix radix,
                            const std::function<bool()>& confirmReplace) {
  if (const std::string_view problem = EntryFieldsProblem(texts, cfg, table); !problem.empty())
    return CommitRefusal{problem};

  const ProgramSlot target = FindProgramSlot(cfg, table, choices.name);
  // The record holds 100 program slots: an append beyond them would write outside it.
  if (!target.found && target.slot >= kMaxPrograms) return CommitRefusal{kLimitedPrograms};
  // The per-input PID limit applies to appends and to name-matched replacements only; rewriting
  // the selected row under a new name skips it.
  if ((table.selectedRow < 0 || target.found) && InputPidLimitReached(cfg, choices.input))
    return CommitRefusal{kLimitedPidsPerInput};
  // The question comes before the PMT check, so answering Yes can still end in the PMT refusal.
  if (target.found && !confirmReplace()) return CommitDeclined{};
  // The PMT is refused when PidFromText gives no PID: an empty text, a text with no number, or a
  // value outside the stored range, such as decimal "20".
  if (PidFromText(texts.pmt, radix) == kNoPid) return CommitRefusal{kPmtIncorrect, CommitIcon::Stop};
  return ProgramToWrite{target, texts, choices, radix};
}

void WriteProgram(MuxConfig& cfg, const ProgramToWrite& program) {
  const int k = program.target.slot;
  const ProgramEntryTexts& t = program.texts;
  const ProgramEntryChoices& c = program.choices;
  auto pid = [&](const std::string& text) { return PidFromText(text, program.radix); };

  MuxBlockA& a = cfg.A;
  // Every commit rewrites the network name from the main window's text, trimmed.
  StoreName(a.NetworkName, kNameBytes, kNameBytes, TrimBlanks(c.networkName));
  // An input of 0 means none is chosen, so the slot keeps its previous input.
  if (c.input != 0) a.InputOfProgram[k] = c.input;
  a.ProgramCount = program.target.count;

  // The range check already limits the value to 0..65535, so the 16-bit cast keeps it whole.
  const auto serviceId = static_cast<uint16_t>(LeadingDecimal(t.serviceId));
  ServiceEntry& service = a.Services[k];
  service.ServiceId = serviceId;
  service.EitPresentFollowing = c.present ? 1 : 0;
  service.EitSchedule = c.schedule ? 1 : 0;
  // The provider name is taken from the network name field just stored, so both carry the same
  // bytes.
  StoreName(service.ProviderName, kNameBytes, kNameBytes, FieldText(a.NetworkName, sizeof a.NetworkName));
  StoreName(service.ServiceName, kNameBytes, kNameBytes, TrimBlanks(c.name));

  ProgramEntry& p = a.Programs[k];
  p.GeneratePmt = c.generatePmt ? 1 : 0;
  p.ServiceId = serviceId;
  p.VideoType = c.videoType;
  for (int j = 0; j < kAudioStreams; ++j) p.Audio[j].Type = c.audioTypes[j];
  // The PMT PID goes both into the program entry and into the block's per-slot PMT table.
  p.PmtPid = a.PmtPidOfProgram[k] = pid(t.pmt);
  p.PcrAdjust = c.pcrAdjust ? 1 : 0;
  p.PcrPidIn = pid(t.pcr.in);
  p.PcrPidOut = pid(t.pcr.out);
  p.VideoPidIn = pid(t.video.in);
  p.VideoPidOut = pid(t.video.out);
  for (int j = 0; j < kAudioStreams; ++j) {
    p.Audio[j].PidIn = pid(t.audio[j].in);
    p.Audio[j].PidOut = pid(t.audio[j].out);
  }
  for (int j = 0; j < kDataStreams; ++j) {
    p.Data[j].PidIn = pid(t.data[j].in);
    p.Data[j].PidOut = pid(t.data[j].out);
  }
}
