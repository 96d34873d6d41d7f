#include "scan/Proposal.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "check/OutputPidUses.h"
#include "config/Cp1252.h"
#include "config/EscapedText.h"
#include "config/HexText.h"
#include "config/Pacing.h"
#include "config/RecordOps.h"
#include "config/StreamTypes.h"
#include "editors/ProgramCommitRules.h"
#include "editors/SubtitleRules.h"
#include "image/ControlPackets.h"
#include "scan/ComponentKinds.h"
#include "scan/ProposalNames.h"
#include "scan/ProposalNumbers.h"
#include "scan/ProposalRate.h"

namespace {

// The subtitle list's "0x01 EBU Teletext subtitles": how the editor marks a teletext stream.
constexpr int32_t kTeletextSubtitlingType = 0x01;
// The subtitle list's first DVB item, for a subtitle stream that announces no type.
constexpr int32_t kDvbSubtitlingType = 0x10;
// A program may take input PIDs from the lowest the editor stores (typed in hexadecimal) to the
// highest an input map carries.
constexpr NumberRange kInputPids{kLowestStoredPidHex, kHighestMappedPid};
constexpr NumberRange kOutputPids{kLowestProposedPid, kHighestPidWithoutWarning};
constexpr NumberRange kServiceIds{kLowestProposedServiceId, kHighestServiceId};
constexpr int kNoStream = kNoPid;

struct PlannedStream {
  const ScannedStream* scanned;
  int16_t code;  // the record's type code of its kind
};

// A service on its way into the record: its streams by slot, then the numbers and name it gets.
struct PlannedProgram {
  const InputScan* input = nullptr;
  const ScannedService* service = nullptr;
  std::optional<PlannedStream> video;
  std::vector<PlannedStream> audio;
  std::vector<PlannedStream> data;
  int pcrPid = kNoStream;
  bool pcrAdjust = true;
  // Until numbers are given out, placeholders the editor's field checks accept.
  uint16_t serviceId = kLowestProposedServiceId;
  int pmtPid = kLowestProposedPid;
  std::string name;  // Windows-1252

  int MapEntries() const {
    return (pcrPid != kNoStream ? 1 : 0) + (video ? 1 : 0) + static_cast<int>(audio.size() + data.size());
  }
};

// A service planned, with what it leaves out or carries otherwise; `refusal` says why it cannot be
// carried at all.
struct Plan {
  PlannedProgram program;
  std::vector<std::string> leftOut;
  std::vector<std::string> changed;
  std::string refusal;
};

// The (input, input PID) an output PID carries, and the output PID each gets.
using Source = std::pair<int, int>;
using SourcePids = std::map<Source, int>;

std::string StreamText(const ScannedStream& s) {
  return std::string(KindName(s.kind)) + " PID " + std::to_string(s.pid) + " (stream_type " + HexText(s.streamType) +
         ")";
}

bool HasDescriptor(const ScannedStream& s, uint8_t tag) {
  return std::ranges::any_of(s.descriptors, [tag](const Descriptor& d) { return d.tag == tag; });
}

// The kind and type code the record gives a stream, as the editor's type lists offer them; nothing
// for video or audio of a type the record cannot announce.
std::optional<ClassifiedStream> RecordTypeOf(const ScannedStream& s) {
  switch (s.kind) {
    case ComponentKind::Video:
    case ComponentKind::Audio: {
      const StreamKind kind = s.kind == ComponentKind::Video ? StreamKind::Video : StreamKind::Audio;
      // AC-3 carried as private data is announced as the editor's AC3 type.
      const uint8_t type =
          kind == StreamKind::Audio && s.streamType == kPrivateDataStreamType && HasDescriptor(s, kAc3DescriptorTag)
              ? kAc3StreamType
              : s.streamType;
      const std::optional<ClassifiedStream> classified = ClassifyStreamType(type);
      if (classified && classified->kind == kind) return classified;
      return std::nullopt;
    }
    case ComponentKind::Subtitle:
    case ComponentKind::Teletext:
    case ComponentKind::Data:
      break;
  }
  return ClassifiedStream{StreamKind::Data, static_cast<int16_t>(s.streamType == kPrivateSectionsStreamType ? 1 : 0)};
}

// The data slots take subtitles first, then teletext, then other data, each in PMT order.
int DataPriority(const ScannedStream& s) {
  return s.kind == ComponentKind::Subtitle ? 0 : s.kind == ComponentKind::Teletext ? 1 : 2;
}

std::string PidText(int pid) { return pid == kNoStream ? std::string() : HexText(static_cast<uint64_t>(pid)); }

// The program editor's texts for the program, its PIDs in hexadecimal as the JSON import types them.
ProgramEntryTexts TextsFor(const PlannedProgram& p, const SourcePids& out) {
  const auto outOf = [&](int pidIn) {
    const auto found = out.find({p.input->input, pidIn});
    return found == out.end() ? kLowestProposedPid : found->second;
  };
  const auto pair = [&](const PlannedStream& s) {
    return StreamPidTexts{PidText(s.scanned->pid), PidText(outOf(s.scanned->pid))};
  };
  ProgramEntryTexts t;
  t.serviceId = std::to_string(p.serviceId);
  t.pmt = PidText(p.pmtPid);
  // The editor takes "8191" typed as the PCR's input PID as a program without PCR.
  t.pcr = p.pcrPid == kNoStream ? StreamPidTexts{HexText(kNoPid), ""}
                                : StreamPidTexts{PidText(p.pcrPid), PidText(outOf(p.pcrPid))};
  if (p.video) t.video = pair(*p.video);
  for (std::size_t j = 0; j < p.audio.size(); ++j) t.audio[j] = pair(p.audio[j]);
  for (std::size_t j = 0; j < p.data.size(); ++j) t.data[j] = pair(p.data[j]);
  return t;
}

ProgramEntryChoices ChoicesFor(const PlannedProgram& p, const std::string& networkName) {
  ProgramEntryChoices c;
  c.name = p.name;
  c.networkName = networkName;
  c.input = static_cast<int16_t>(p.input->input);
  c.videoType = p.video ? p.video->code : 0;
  for (std::size_t j = 0; j < p.audio.size(); ++j) c.audioTypes[j] = p.audio[j].code;
  c.generatePmt = true;
  c.pcrAdjust = p.pcrAdjust;
  return c;
}

// What the editor's Ok refuses in a program of this shape (which fields hold PIDs), or nothing.
std::string ShapeRefusal(const PlannedProgram& p) {
  static const MuxConfig empty{};
  const CommitDecision decision = DecideCommit(empty, ProgramTableState{}, TextsFor(p, {}), ChoicesFor(p, {}),
                                               PidRadix::Hexadecimal, [] { return false; });
  const auto* refusal = std::get_if<CommitRefusal>(&decision);
  return refusal ? "the program editor refuses it: " + std::string(refusal->message) : std::string();
}

Plan PlanProgram(const InputScan& input, const ScannedService& service) {
  Plan plan;
  PlannedProgram& p = plan.program;
  p.input = &input;
  p.service = &service;
  std::vector<std::pair<const ScannedStream*, std::string>> streamsLeftOut;  // with why
  const auto leaveOut = [&](const ScannedStream& s, std::string why) {
    streamsLeftOut.emplace_back(&s, std::move(why));
  };
  std::vector<PlannedStream> dataStreams;
  for (const ScannedStream& s : service.streams) {
    if (s.pid < kInputPids.lowest || s.pid > kInputPids.highest) {
      leaveOut(s, "a program takes input PIDs " + std::to_string(kInputPids.lowest) + " to " +
                      std::to_string(kInputPids.highest));
      continue;
    }
    const std::optional<ClassifiedStream> type = RecordTypeOf(s);
    if (!type) {
      leaveOut(s, "the record has no type that announces it");
    } else if (type->kind == StreamKind::Video) {
      if (p.video)
        leaveOut(s, "a program carries one video stream");
      else
        p.video = PlannedStream{&s, type->code};
    } else if (type->kind == StreamKind::Audio) {
      if (p.audio.size() == kAudioStreams)
        leaveOut(s, "a program carries " + std::to_string(kAudioStreams) + " audio streams");
      else
        p.audio.push_back({&s, type->code});
    } else {
      dataStreams.push_back({&s, type->code});
    }
  }
  std::ranges::stable_sort(dataStreams, {}, [](const PlannedStream& s) { return DataPriority(*s.scanned); });
  for (const PlannedStream& s : dataStreams) {
    if (p.data.size() == kDataStreams)
      leaveOut(*s.scanned, "a program carries " + std::to_string(kDataStreams) + " data streams");
    else
      p.data.push_back(s);
  }

  const auto announce = [&](const PlannedStream& s, StreamKind kind) {
    const uint8_t written = StreamTypeFor(kind, s.code);
    if (written != s.scanned->streamType)
      plan.changed.push_back(StreamText(*s.scanned) + " announced as stream_type " + HexText(written));
  };
  if (p.video) announce(*p.video, StreamKind::Video);
  for (const PlannedStream& s : p.audio) announce(s, StreamKind::Audio);
  for (const PlannedStream& s : p.data) announce(s, StreamKind::Data);

  if (service.pcrPid != kNoPid) {
    if (service.pcrPid < kInputPids.lowest || service.pcrPid > kInputPids.highest)
      plan.refusal = "its PCR is on PID " + std::to_string(service.pcrPid) + ", which a program cannot take";
    p.pcrPid = service.pcrPid;
  }
  if (plan.refusal.empty()) plan.refusal = ShapeRefusal(p);
  for (auto& [stream, why] : streamsLeftOut) {
    // The PCR's map entry takes the whole PID: a stream left out that carries the PCR still leaves.
    if (plan.refusal.empty() && stream->pid == p.pcrPid)
      why += "; it carries the program's PCR, so all its packets still go on air on the PCR PID, which the PMT "
             "announces as the PCR only";
    plan.leftOut.push_back(StreamText(*stream) + ": " + why);
  }
  return plan;
}

// The input PIDs a planned program maps: its PCR and every stream it carries.
std::set<int> InputPidsOf(const PlannedProgram& p) {
  std::set<int> pids;
  if (p.pcrPid != kNoStream) pids.insert(p.pcrPid);
  if (p.video) pids.insert(p.video->scanned->pid);
  for (const PlannedStream& s : p.audio) pids.insert(s.scanned->pid);
  for (const PlannedStream& s : p.data) pids.insert(s.scanned->pid);
  return pids;
}

// The same of a stored program: each slot that leaves on an output PID.
std::set<int> InputPidsOf(const ProgramEntry& p) {
  std::set<int> pids;
  const auto add = [&pids](int16_t in, int16_t out) {
    if (out != kNoPid) pids.insert(in);
  };
  add(p.PcrPidIn, p.PcrPidOut);
  add(p.VideoPidIn, p.VideoPidOut);
  for (const AudioStream& a : p.Audio) add(a.PidIn, a.PidOut);
  for (const DataStream& d : p.Data) add(d.PidIn, d.PidOut);
  return pids;
}

std::string Asker(const PlannedProgram& p) {
  return "input " + std::to_string(p.input->input) + " service " + std::to_string(p.service->serviceId);
}

ProposalNote NoteOn(const PlannedProgram& p, std::string text) {
  return {p.input->input, p.service->serviceId, p.service->name, std::move(text)};
}

// Why a number was moved: who holds it, or why it may not be kept.
std::string MoveReason(const AllottedNumber& a, int wanted, std::string_view what) {
  if (!a.heldBy.empty()) return a.heldBy + " has it";
  return std::to_string(wanted) + " is no " + std::string(what);
}

// Which services go in, in input order and then PAT order, and what each leaves out.
class ServiceChooser {
 public:
  ServiceChooser(const MuxConfig& base, Proposal& result) : base_(base), result_(result) {
    programs_ = StoredProgramCount(base);
    for (int input = 1; input <= kAsiInputs; ++input)
      mapEntries_[input] = static_cast<int>(InputMapEntries(base, input - 1).size());
    withPcr_ = static_cast<int>(ProgramsWithPcr(base).size());
    adjusted_ = static_cast<int>(AdjustedPcrPids(base).size());
  }

  std::vector<PlannedProgram> Choose(const ScanReport& scan, const ProposalOptions& options) {
    std::set<std::pair<int, uint16_t>> names;
    for (const ServiceChoice& c : options.services) names.emplace(c.input, c.serviceId);
    std::vector<PlannedProgram> chosen;
    for (const InputScan& input : scan.inputs)
      for (const ScannedService& service : input.services) {
        const bool named = names.contains({input.input, service.serviceId});
        if (!options.services.empty() && !named) continue;
        if (auto program = Take(input, service, named)) chosen.push_back(std::move(*program));
      }
    return chosen;
  }

 private:
  std::optional<PlannedProgram> Take(const InputScan& input, const ScannedService& service, bool named) {
    const auto leaveOut = [&](std::string why) -> std::optional<PlannedProgram> {
      result_.leftOut.push_back({input.input, service.serviceId, service.name, std::move(why)});
      return std::nullopt;
    };
    if (input.input < 1 || input.input > kAsiInputs) return leaveOut("the device has ASI inputs 1 to 4 only");
    if (const std::optional<int> k = ProgramInBase(input.input, service.serviceId)) return leaveOut(CarriedAlready(*k));
    if (!service.pmtFound)
      return leaveOut("no whole PMT came on PID " + std::to_string(service.pmtPid) + ": its streams are unknown");
    if (service.scrambled && !named)
      return leaveOut("scrambled: name it with --service " + std::to_string(input.input) + ":" +
                      std::to_string(service.serviceId) + " to carry it as it is");
    Plan plan = PlanProgram(input, service);
    if (const std::optional<int> k = ProgramWithInputPids(input.input, InputPidsOf(plan.program)))
      return leaveOut(CarriedAlready(*k) + " (the same input PIDs)");
    if (!plan.refusal.empty()) {
      // What it leaves out is often why the editor refuses the rest: said first, line by line.
      for (std::string& text : plan.leftOut) result_.leftOut.push_back(NoteOn(plan.program, std::move(text)));
      return leaveOut(plan.refusal);
    }
    if (programs_ >= kMaxPrograms) return leaveOut("the record holds " + std::to_string(kMaxPrograms) + " programs");
    PlannedProgram& p = plan.program;
    const int entries = mapEntries_[input.input] + p.MapEntries();
    if (entries > kMaxPidsPerInput)
      return leaveOut("input " + std::to_string(input.input) + "'s PID map would hold " + std::to_string(entries) +
                      " entries; the device holds " + std::to_string(kMaxPidsPerInput));
    const bool hasPcr = p.pcrPid != kNoStream;
    if (hasPcr && withPcr_ >= kPcrListBCapacity)
      return leaveOut("the device's PCR list holds " + std::to_string(kPcrListBCapacity) + " programs with a PCR");

    ++programs_;
    mapEntries_[input.input] = entries;
    if (hasPcr) {
      ++withPcr_;
      p.pcrAdjust = adjusted_ < kPcrListACapacity;
      if (p.pcrAdjust)
        ++adjusted_;
      else
        plan.changed.push_back("PCR passed without adjustment: the device adjusts the PCRs of " +
                               std::to_string(kPcrListACapacity) + " programs");
    }
    if (service.scrambled)
      plan.changed.push_back(
          "scrambled: carried as it is, since --service names it; the PMT the device generates carries no CA "
          "descriptor and no ECM PID is mapped, so receivers cannot descramble it from this output alone");
    for (std::string& text : plan.leftOut) result_.leftOut.push_back(NoteOn(p, std::move(text)));
    for (std::string& text : plan.changed) result_.changed.push_back(NoteOn(p, std::move(text)));
    return std::move(plan.program);
  }

  // A program of the base taken from that input with that service ID.
  std::optional<int> ProgramInBase(int input, uint16_t serviceId) const {
    for (int k = 0; k < StoredProgramCount(base_); ++k)
      if (base_.A.InputOfProgram[k] == input && base_.A.Programs[k].ServiceId == serviceId) return k;
    return std::nullopt;
  }

  // A program of the base that takes exactly these PIDs of that input: the same service, though its
  // service ID was moved when the base was proposed.
  std::optional<int> ProgramWithInputPids(int input, const std::set<int>& pids) const {
    if (pids.empty()) return std::nullopt;
    for (int k = 0; k < StoredProgramCount(base_); ++k)
      if (base_.A.InputOfProgram[k] == input && InputPidsOf(base_.A.Programs[k]) == pids) return k;
    return std::nullopt;
  }

  std::string CarriedAlready(int k) const {
    return "the existing record carries it already, as program " + std::to_string(k + 1) + " \"" +
           EscapedText(Cp1252ToUtf8(ServiceNameOf(base_, k)), "\"\\") + "\"";
  }

  const MuxConfig& base_;
  Proposal& result_;
  int programs_ = 0;
  std::array<int, kAsiInputs + 1> mapEntries_{};
  int withPcr_ = 0;
  int adjusted_ = 0;
};

void GiveServiceIds(std::vector<PlannedProgram>& programs, const MuxConfig& base, Proposal& result) {
  TakenNumbers taken;
  for (int k = 0; k < StoredProgramCount(base); ++k) taken.emplace(base.A.Programs[k].ServiceId, "the existing record");
  std::vector<NumberRequest> requests;
  for (const PlannedProgram& p : programs) requests.push_back({p.service->serviceId, Asker(p)});
  const std::vector<AllottedNumber> allotted = AllotNumbers(requests, kServiceIds, taken);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    PlannedProgram& p = programs[i];
    p.serviceId = static_cast<uint16_t>(allotted[i].number);
    if (!allotted[i].kept)
      result.changed.push_back(NoteOn(p, "service ID moved to " + std::to_string(p.serviceId) + ": " +
                                             MoveReason(allotted[i], p.service->serviceId, "service ID of a program")));
  }
}

// Each program's PMT, then its PCR, video, audio and data sources; a source two programs of one input
// share is asked for once, by the first, and one the base maps already leaves where the base sends
// it (the device cannot send one input PID out on two).
void GivePids(std::vector<PlannedProgram>& programs, const MuxConfig& base, SourcePids& out, Proposal& result) {
  TakenNumbers taken;
  for (const OutputPidUse& use : OutputPidUses(base)) taken.emplace(use.pidOut, "the existing record");
  for (int input = 1; input <= kAsiInputs; ++input)
    for (const MapEntry& entry : InputMapEntries(base, input - 1))
      out.emplace(Source{input, entry.pidIn}, entry.pidOut);
  struct Asked {
    std::size_t program;
    std::optional<Source> source;  // none for the PMT
    std::string what;
  };
  std::vector<Asked> asked;
  std::vector<NumberRequest> requests;
  std::set<Source> sources;
  for (std::size_t k = 0; k < programs.size(); ++k) {
    const PlannedProgram& p = programs[k];
    asked.push_back({k, std::nullopt, "PMT"});
    requests.push_back({p.service->pmtPid, Asker(p) + "'s PMT"});
    const auto ask = [&](int pidIn, std::string what) {
      const Source source{p.input->input, pidIn};
      if (pidIn == kNoStream || out.contains(source) || !sources.insert(source).second) return;
      asked.push_back({k, Source{p.input->input, pidIn}, what});
      requests.push_back({pidIn, Asker(p) + "'s " + what});
    };
    ask(p.pcrPid, "PCR");
    if (p.video) ask(p.video->scanned->pid, "video");
    for (const PlannedStream& s : p.audio) ask(s.scanned->pid, "audio");
    for (const PlannedStream& s : p.data) ask(s.scanned->pid, "data");
  }
  const std::vector<AllottedNumber> allotted = AllotNumbers(requests, kOutputPids, taken);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    PlannedProgram& p = programs[asked[i].program];
    const int pid = allotted[i].number;
    if (asked[i].source)
      out[*asked[i].source] = pid;
    else
      p.pmtPid = pid;
    if (!allotted[i].kept)
      result.changed.push_back(NoteOn(
          p, asked[i].what + " PID " + std::to_string(requests[i].wanted) + " moved to " + std::to_string(pid) + ": " +
                 MoveReason(allotted[i], requests[i].wanted,
                            "PID a program leaves on (" + std::to_string(kOutputPids.lowest) + " to " +
                                std::to_string(kOutputPids.highest) + ")")));
  }
}

void GiveNames(std::vector<PlannedProgram>& programs, const MuxConfig& base, Proposal& result) {
  std::set<std::string> taken;
  for (int k = 0; k < StoredProgramCount(base); ++k) taken.insert(std::string(ServiceNameOf(base, k)));
  for (PlannedProgram& p : programs) {
    RecordName name = NameForRecord(p.service->name, p.serviceId, taken);
    p.name = std::move(name.bytes);
    for (std::string& change : name.changes) result.changed.push_back(NoteOn(p, std::move(change)));
  }
}

// The editor's texts, choices and data stream settings of a program whose numbers and name are given.
ProposedProgram Proposed(const PlannedProgram& p, const SourcePids& out) {
  ProposedProgram proposed{{p.input->input, p.service->serviceId}, TextsFor(p, out), ChoicesFor(p, {}), {}};
  for (std::size_t j = 0; j < p.data.size(); ++j) {
    DataStreamSetting& setting = proposed.data[j];
    const ScannedStream& s = *p.data[j].scanned;
    setting.type = p.data[j].code;
    if (s.kind != ComponentKind::Subtitle && s.kind != ComponentKind::Teletext) continue;
    const int32_t subtitling =
        s.kind == ComponentKind::Teletext ? kTeletextSubtitlingType : s.subtitlingType.value_or(kDvbSubtitlingType);
    setting.subtitle =
        SubtitleChoice{true, setting.type, s.language.substr(0, kLanguageLetters), SubtitleTypeText(subtitling)};
  }
  return proposed;
}

// The program editor's Ok on a new program, then what the subtitle dialog stores for its data streams.
void Commit(MuxConfig& cfg, const ProposedProgram& proposed, std::vector<ProposalNote>& leftOut,
            const std::string& name) {
  const int slot = StoredProgramCount(cfg);
  // A slot past the stored programs may hold bytes of an earlier program; a new one starts empty.
  cfg.A.Programs[slot] = {};
  cfg.A.Services[slot] = {};
  ProgramEntryChoices choices = proposed.choices;
  choices.networkName = FieldText(cfg.A.NetworkName, sizeof cfg.A.NetworkName);
  const CommitDecision decision = DecideCommit(cfg, ProgramTableState{slot, -1}, proposed.texts, choices,
                                               PidRadix::Hexadecimal, [] { return false; });
  const auto* program = std::get_if<ProgramToWrite>(&decision);
  if (program == nullptr) {
    const auto* refusal = std::get_if<CommitRefusal>(&decision);
    leftOut.push_back({proposed.service.input, proposed.service.serviceId, name,
                       "the program editor refuses it: " +
                           std::string(refusal ? refusal->message : kReplaceProgramQuestion)});
    return;
  }
  WriteProgram(cfg, *program);
  StoreDataStreams(cfg.A.Programs[slot], proposed);
}

std::string JoinedPids(const std::vector<int>& pids) {
  std::string text;
  for (int pid : pids) text += (text.empty() ? "" : ", ") + std::to_string(pid);
  return text;
}

// Why the scan has no rate for the PIDs of `input` it maps.
std::string WhyNotMeasured(const ScanReport& scan, int input) {
  const bool scanned = std::ranges::any_of(scan.inputs, [input](const InputScan& s) { return s.input == input; });
  if (!scanned) return "its capture was not scanned";
  return "its capture was not timed (--input-rate " + std::to_string(input) + "=BITRATE times it)";
}

void ProposeAutoRate(const ScanReport& scan, bool byteMode, Proposal& result) {
  MuxConfig& cfg = result.record;
  const RateNeed need = RateNeeded(cfg, scan);
  const AutoRate rate = ChooseAutoRate(need.streams + need.tables, byteMode);
  StoreOutputPacing(cfg, PacingForBitRate(rate.rate, byteMode), rate.rate);
  result.rateChosen = rate.rate;
  for (const auto& [input, pids] : need.unmeasured)
    result.changed.push_back({input, 0, {},
                              "PIDs " + JoinedPids(pids) + " were not measured, " + WhyNotMeasured(scan, input) +
                                  ": the auto rate does not count them"});
  std::string text = "bit rate " + std::to_string(rate.rate) + " bit/s (" + (byteMode ? "Byte" : "Pack") +
                     " mode): the peaks of the mapped PIDs " + std::to_string(need.streams) + " bit/s and tables " +
                     std::to_string(need.tables) + " bit/s, " + std::to_string(kAutoRateMarginPercent) +
                     " % more, rounded up to a multiple of " + std::to_string(kAutoRateStep);
  if (!rate.enough)
    text += "; that is " + std::to_string(rate.wanted) + " bit/s, more than the device's highest rate, so the " +
            "output will overflow";
  result.changed.push_back({0, 0, {}, std::move(text)});
}

// A rate given or kept whose pacing carries less than the scan measured the record's PIDs and
// tables need: said, since the output would overflow and the preview drop what does not fit.
void NoteShortRate(const ScanReport& scan, Proposal& result) {
  const RateNeed need = RateNeeded(result.record, scan);
  const int64_t carried = BitRateFromPacing(ActivePacing(result.record));
  if (carried >= need.streams + need.tables) return;
  result.changed.push_back(
      {0, 0, {},
       "bit rate " + std::to_string(ActiveBitRate(result.record)) + " bit/s carries " + std::to_string(carried) +
           " bit/s, less than the peaks of the mapped PIDs " + std::to_string(need.streams) + " bit/s and tables " +
           std::to_string(need.tables) + " bit/s: the output will overflow (--bit-rate auto proposes a rate that " +
           "carries them)"});
}

void ProposeRate(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base, Proposal& result) {
  const bool byteMode = ProposalByteMode(options, base);
  MuxConfig& cfg = result.record;
  if (options.bitRate) {
    StoreOutputPacing(cfg, PacingForBitRate(*options.bitRate, byteMode), *options.bitRate);
    return NoteShortRate(scan, result);
  }
  const int64_t baseRate = ActiveBitRate(base);
  if (options.autoRate || IsEmptyConfiguration(base)) return ProposeAutoRate(scan, byteMode, result);
  if (!options.pack) {
    // The base's pacing and rate as they are, in both blocks: a base of ghost entries only holds
    // them in Block B, and with programs Block A's are the ones in force.
    StoreOutputPacing(cfg, ActivePacing(base), baseRate);
    return NoteShortRate(scan, result);
  }
  if (BitRateAccepted(baseRate, false)) {
    StoreOutputPacing(cfg, PacingForBitRate(baseRate, false), baseRate);
    return NoteShortRate(scan, result);
  }
  result.changed.push_back({0, 0, {}, "the existing rate " + std::to_string(baseRate) + " bit/s is none of Pack mode"});
  ProposeAutoRate(scan, byteMode, result);
}

// The service's name as the scan found it, for notes.
std::string NameFound(const ScanReport& scan, const ServiceChoice& choice) {
  for (const InputScan& input : scan.inputs)
    if (input.input == choice.input)
      for (const ScannedService& service : input.services)
        if (service.serviceId == choice.serviceId) return service.name;
  return {};
}

}  // namespace

std::string NoteLine(const ProposalNote& note) {
  if (note.input == 0 && note.serviceId == 0) return note.text;
  std::string line = "input " + std::to_string(note.input);
  if (note.serviceId != 0)
    line += " service " + std::to_string(note.serviceId) + " \"" + EscapedText(note.name, "\"\\") + "\"";
  return line + ": " + note.text;
}

bool ScanHasService(const ScanReport& scan, const ServiceChoice& choice) {
  return std::ranges::any_of(scan.inputs, [&](const InputScan& input) {
    return input.input == choice.input && std::ranges::any_of(input.services, [&](const ScannedService& s) {
             return s.serviceId == choice.serviceId;
           });
  });
}

bool ProposalByteMode(const ProposalOptions& options, const MuxConfig& base) {
  if (options.pack) return false;
  return IsEmptyConfiguration(base) || ActivePacing(base).ByteGap != 0;
}

ProposedPrograms PlanPrograms(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base) {
  Proposal notes;
  std::vector<PlannedProgram> programs = ServiceChooser(base, notes).Choose(scan, options);
  GiveServiceIds(programs, base, notes);
  SourcePids out;
  GivePids(programs, base, out, notes);
  GiveNames(programs, base, notes);
  ProposedPrograms planned{{}, std::move(notes.leftOut), std::move(notes.changed)};
  for (const PlannedProgram& p : programs) planned.programs.push_back(Proposed(p, out));
  return planned;
}

void StoreDataStreams(ProgramEntry& program, const ProposedProgram& proposed) {
  for (std::size_t j = 0; j < kDataStreams; ++j) {
    if (proposed.texts.data[j].in.empty()) continue;  // a slot the program does not use
    DataStream& stream = program.Data[j];
    stream.Type = proposed.data[j].type;
    if (proposed.data[j].subtitle) StoreSubtitleChoice(stream, *proposed.data[j].subtitle);
  }
}

Proposal Propose(const ScanReport& scan, const ProposalOptions& options, const MuxConfig& base) {
  ProposedPrograms planned = PlanPrograms(scan, options, base);
  Proposal result{base, std::move(planned.leftOut), std::move(planned.changed), std::nullopt};
  MuxConfig& cfg = result.record;
  for (const ProposedProgram& p : planned.programs) Commit(cfg, p, result.leftOut, NameFound(scan, p.service));

  if (IsEmptyConfiguration(base)) {
    const auto first =
        std::ranges::find_if(scan.inputs, [](const InputScan& i) { return i.transportStreamId.has_value(); });
    if (first != scan.inputs.end()) cfg.A.TransportStreamId = static_cast<int16_t>(*first->transportStreamId);
    if (!planned.programs.empty())
      result.changed.push_back({0,
                                0,
                                {},
                                "the network name is empty, and so are the providers: set \"network_name\" "
                                "in the draft before importing it"});
  }
  ProposeRate(scan, options, base, result);
  return result;
}
