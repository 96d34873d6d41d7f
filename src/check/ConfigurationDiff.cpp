/*
 * Compares two mux configurations, A and B, and lists each difference as a Difference record with
 * a one-line text, the formatted values and typed values. Output settings come first, then
 * programs paired across the two configurations, then ghost entries matched by what they map. Each
 * section turns a record into a vector of Values laid out in the order of its Field list, and
 * DiffValues compares the two vectors position by position. DiffScope WhatGetReadsBack models what
 * reading the device back yields: trimmed and shortened names, low bytes, streams packed to the
 * front, and None wherever nothing comes back.
 */
#include "check/ConfigurationDiff.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <tuple>

#include "config/Cp1252.h"
#include "config/HexText.h"
#include "config/RecordOps.h"
#include "config/StreamTypes.h"
#include "image/ImageLayout.h"

namespace {

// How Format and Typed render a field's value; Name and Plain read `text`, every other kind reads
// `number` and `copy`.
enum class Show { Number, Pid, Flag, Name, Plain, VideoType, AudioType, DataType, Hex };

// A field's value as compared; `none` where the field means nothing (an unused stream's type).
struct Value {
  bool none = false;
  int64_t number = 0;
  int64_t copy = 0;  // the record's second copy of a field it keeps twice; equal to `number` otherwise
  std::string text;
  // The defaulted == compares all four members, so a field whose second copy alone differs is
  // still reported.
  bool operator==(const Value&) const = default;
};

// `name` is both the Difference's field and the words of its line.
struct Field {
  std::string name;
  Show show;
  std::string_view copyName = {};  // how the second copy is named when it differs
};

Value None() {
  Value v;
  v.none = true;
  return v;
}
// `copy` is the record's second copy of the value; Format prints it beside the first only when the
// two differ.
Value Number(int64_t number, int64_t copy) {
  Value v;
  v.number = number;
  v.copy = copy;
  return v;
}
Value Number(int64_t number) { return Number(number, number); }
Value Flag(bool on) { return Number(on ? 1 : 0); }
Value Text(std::string_view text) {
  Value v;
  v.text = text;
  return v;
}

// A type field holds a stored int16_t code; one the editor cannot choose shows as its number.
std::string TypeText(StreamKind kind, int64_t code) {
  return StreamTypeName(kind, static_cast<int16_t>(code)).value_or(std::to_string(code));
}

// A service ID of 5 whose SDT copy is 6 prints "5 (SDT 6)"; a PID equal to kNoPid prints "none",
// and a flag prints "on" or "off".
std::string Format(const Field& field, const Value& v) {
  if (v.none) return "none";
  auto number = [&field](int64_t n) {
    switch (field.show) {
      case Show::Pid: return n == kNoPid ? std::string("none") : std::to_string(n);
      case Show::Flag: return std::string(n ? "on" : "off");
      case Show::VideoType: return TypeText(StreamKind::Video, n);
      case Show::AudioType: return TypeText(StreamKind::Audio, n);
      case Show::DataType: return TypeText(StreamKind::Data, n);
      case Show::Hex: return HexText(static_cast<uint64_t>(n));
      default: return std::to_string(n);
    }
  };
  if (field.show == Show::Name) return '"' + Cp1252ToUtf8(v.text) + '"';
  if (field.show == Show::Plain) return v.text;
  std::string text = number(v.number);
  if (v.copy != v.number) text += " (" + std::string(field.copyName) + " " + number(v.copy) + ")";
  return text;
}

// Gives the same value as Format but typed for scripts; `copy` is dropped, and both none and a PID
// of kNoPid become an empty FieldValue.
FieldValue Typed(const Field& field, const Value& v) {
  const auto number = [](int64_t n) { return FieldValue{FieldValue::Kind::Number, n, {}}; };
  const auto text = [](std::string t) { return FieldValue{FieldValue::Kind::Text, 0, std::move(t)}; };
  const auto type = [&](StreamKind kind) {
    const auto name = StreamTypeName(kind, static_cast<int16_t>(v.number));
    return name ? text(*name) : number(v.number);
  };
  if (v.none) return {};
  switch (field.show) {
    case Show::Name: return text(Cp1252ToUtf8(v.text));
    case Show::Plain: return text(v.text);
    case Show::Pid: return v.number == kNoPid ? FieldValue{} : number(v.number);
    case Show::Flag: return FieldValue{FieldValue::Kind::Flag, v.number ? 1 : 0, {}};
    case Show::VideoType: return type(StreamKind::Video);
    case Show::AudioType: return type(StreamKind::Audio);
    case Show::DataType: return type(StreamKind::Data);
    case Show::Number:
    case Show::Hex: return number(v.number);
  }
  return {};
}

bool ReadsBack(DiffScope scope) { return scope == DiffScope::WhatGetReadsBack; }

// A stream type as it comes back from the PMT: a code outside the table goes out as its kind's default.
int16_t TypeAsCarried(StreamKind kind, int16_t code, DiffScope scope) {
  // When the code has no classification, the code itself is kept.
  if (!ReadsBack(scope)) return code;
  const std::optional<ClassifiedStream> back = ClassifyStreamType(StreamTypeFor(kind, code));
  return back ? back->code : code;
}

// ---- output settings

const std::vector<Field>& SettingFields() {
  // The order must match the vectors SettingValues returns, since DiffValues pairs them by index.
  static const std::vector<Field> fields{{"network name", Show::Name},
                                         {"transport stream id", Show::Number},
                                         {"packet gaps", Show::Plain},
                                         {"byte gap", Show::Number},
                                         {"bit rate", Show::Number}};
  return fields;
}

// The PAT and NIT that carry the transport stream id and the network name go out only with programs.
std::vector<Value> SettingValues(const MuxConfig& cfg, bool withPsi, DiffScope scope) {
  const std::string_view name = FieldText(cfg.A.NetworkName, sizeof cfg.A.NetworkName);
  const Pacing pacing = ActivePacing(cfg);
  std::string gaps;
  // The gaps are compared as one text, e.g. "3 0 2", so any changed gap shows as one difference.
  for (uint16_t gap : pacing.PacketGap) {
    if (!gaps.empty()) gaps += ' ';
    gaps += std::to_string(gap);
  }
  if (!ReadsBack(scope)) {
    return {Text(name), Number(cfg.A.TransportStreamId), Text(gaps), Number(pacing.ByteGap),
            Number(ActiveBitRate(cfg))};
  }
  // The NIT carries the name without surrounding blanks; the header carries the byte gap's low byte.
  const std::string_view carriedName = TrimBlanks(name).substr(0, sizeof cfg.A.NetworkName - 1);
  // Without PSI on both sides the name and transport stream id are None in A and B alike, so they
  // never differ; the bit rate is never read back.
  return {withPsi ? Text(carriedName) : None(), withPsi ? Number(cfg.A.TransportStreamId) : None(), Text(gaps),
          Number(pacing.ByteGap & 0xFF), None()};
}

// ---- programs

const std::vector<Field>& ProgramFields() {
  // Built once: 14 fixed fields, then three per audio slot and six per data slot; ProgramValues
  // must push values in exactly this order.
  static const std::vector<Field> fields = [] {
    std::vector<Field> f{{"name", Show::Name},
                         {"provider", Show::Name},
                         {"service ID", Show::Number, "SDT"},
                         {"input", Show::Number},
                         {"PMT PID", Show::Pid, "PMT packet"},
                         {"generate PMT", Show::Flag},
                         {"EIT present/following", Show::Flag},
                         {"EIT schedule", Show::Flag},
                         {"PCR PID in", Show::Pid},
                         {"PCR PID out", Show::Pid},
                         {"PCR adjust", Show::Flag},
                         {"video PID in", Show::Pid},
                         {"video PID out", Show::Pid},
                         {"video type", Show::VideoType}};
    for (int j = 1; j <= kAudioStreams; ++j) {
      const std::string audio = "audio " + std::to_string(j);
      f.push_back({audio + " PID in", Show::Pid});
      f.push_back({audio + " PID out", Show::Pid});
      f.push_back({audio + " type", Show::AudioType});
    }
    for (int j = 1; j <= kDataStreams; ++j) {
      const std::string data = "data " + std::to_string(j);
      f.push_back({data + " PID in", Show::Pid});
      f.push_back({data + " PID out", Show::Pid});
      f.push_back({data + " type", Show::DataType});
      f.push_back({data + " subtitles", Show::Flag});
      f.push_back({data + " subtitle language", Show::Name});
      f.push_back({data + " subtitling type", Show::Hex});
    }
    return f;
  }();
  return fields;
}

// The streams in use, by slot; Get packs them into the first slots in PMT order.
template <class Stream, std::size_t N>
std::array<const Stream*, N> StreamsInUse(const Stream (&slots)[N], DiffScope scope) {
  // In read-back scope the used slots are packed to the front: with slot 0 unused and slots 1 and
  // 2 used, the array holds slot 1, slot 2, null. Otherwise each used stream keeps its own index
  // and unused slots stay null.
  std::array<const Stream*, N> streams{};
  std::size_t next = 0;
  for (std::size_t j = 0; j < N; ++j) {
    if (slots[j].PidOut == kNoPid) continue;
    streams[ReadsBack(scope) ? next++ : j] = &slots[j];
  }
  return streams;
}

bool HasMappedOutput(const ProgramEntry& p) {
  auto used = [](const auto& s) { return s.PidOut != kNoPid; };
  return p.PcrPidOut != kNoPid || p.VideoPidOut != kNoPid ||
         std::any_of(std::begin(p.Audio), std::end(p.Audio), used) ||
         std::any_of(std::begin(p.Data), std::end(p.Data), used);
}

// Program k's values in the order of ProgramFields().
std::vector<Value> ProgramValues(const MuxConfig& cfg, int k, DiffScope scope) {
  const ProgramEntry& p = cfg.A.Programs[k];
  const ServiceEntry& s = cfg.A.Services[k];
  const bool back = ReadsBack(scope);
  // The SDT carries 10 bytes of each name; the input and the input PIDs come back from the maps,
  // which list only streams with an output PID; the PCR list only programs with a PCR.
  const std::size_t nameBytes = back ? kNameBytes : sizeof s.ServiceName;
  const bool pcrOut = p.PcrPidOut != kNoPid;
  // The service ID is compared with its SDT copy and the PMT PID with the program record's own
  // copy; a mismatch between copies shows in parentheses.
  std::vector<Value> v{Text(FieldText(s.ServiceName, nameBytes)),
                       Text(FieldText(s.ProviderName, nameBytes)),
                       Number(p.ServiceId, s.ServiceId),
                       back && !HasMappedOutput(p) ? None() : Number(cfg.A.InputOfProgram[k]),
                       Number(cfg.A.PmtPidOfProgram[k], p.PmtPid),
                       Flag(p.GeneratePmt != 0),
                       Flag(s.EitPresentFollowing & 1),
                       Flag(s.EitSchedule & 1),
                       back && !pcrOut ? None() : Number(p.PcrPidIn),
                       Number(p.PcrPidOut),
                       back && !pcrOut ? None() : Flag(p.PcrAdjust != 0)};
  const bool video = p.VideoPidOut != kNoPid;
  // The input PID of video counts only when video has an output PID; its output PID is always
  // compared.
  v.push_back(video ? Number(p.VideoPidIn) : None());
  v.push_back(Number(p.VideoPidOut));
  v.push_back(video ? Number(TypeAsCarried(StreamKind::Video, p.VideoType, scope)) : None());
  // An empty slot gives None for PID in and type but kNoPid for PID out, so an empty slot on one
  // side against a used one shows as "none -> 301".
  for (const AudioStream* a : StreamsInUse(p.Audio, scope)) {
    v.push_back(a ? Number(a->PidIn) : None());
    v.push_back(Number(a ? a->PidOut : kNoPid));
    v.push_back(a ? Number(TypeAsCarried(StreamKind::Audio, a->Type, scope)) : None());
  }
  for (const DataStream* d : StreamsInUse(p.Data, scope)) {
    const bool subtitles = d && d->SubtitleEnabled != 0;
    v.push_back(d ? Number(d->PidIn) : None());
    v.push_back(Number(d ? d->PidOut : kNoPid));
    v.push_back(d ? Number(TypeAsCarried(StreamKind::Data, d->Type, scope)) : None());
    v.push_back(d ? Flag(subtitles) : None());
    // The descriptors carry three letters and the subtitling type's low byte.
    v.push_back(subtitles ? Text(FieldText(d->LanguageCode, back ? kLanguageLetters : sizeof d->LanguageCode))
                          : None());
    // Read back, only the subtitling type's low byte is compared.
    v.push_back(subtitles ? Number(back ? d->SubtitlingType & 0xFF : d->SubtitlingType) : None());
  }
  return v;
}

// B's partner of each program of A (-1 for none): by service ID, then by name, then by position.
std::vector<int> PairPrograms(const MuxConfig& a, const MuxConfig& b) {
  // Three greedy passes, each pairing only programs still free on both sides, so an earlier pass
  // wins. With A's service IDs 10, 20 and B's 20, 30, A's second program pairs with B's first by
  // ID; A's first can then pair by name, or by position only with a free B program at its own
  // index, and otherwise stays -1.
  const int na = StoredProgramCount(a);
  const int nb = StoredProgramCount(b);
  std::vector<int> partner(static_cast<std::size_t>(na), -1);
  std::vector<bool> taken(static_cast<std::size_t>(nb), false);
  auto pairBy = [&](auto same) {
    // The inner loop stops once `ka` has a partner, so each program of A takes at most one of B
    // and each of B is taken at most once.
    for (int ka = 0; ka < na; ++ka)
      for (int kb = 0; kb < nb && partner[ka] < 0; ++kb)
        if (!taken[kb] && same(ka, kb)) {
          partner[ka] = kb;
          taken[kb] = true;
        }
  };
  pairBy([&](int ka, int kb) { return a.A.Programs[ka].ServiceId == b.A.Programs[kb].ServiceId; });
  // Empty names are skipped so two nameless programs are not paired by name.
  pairBy([&](int ka, int kb) { return !ServiceNameOf(a, ka).empty() && ServiceNameOf(a, ka) == ServiceNameOf(b, kb); });
  pairBy([](int ka, int kb) { return ka == kb; });
  return partner;
}

// Adds B's number only when the paired program sits at a different number in B.
std::string PairLabel(const ProgramRef& a, const ProgramRef& b) {
  std::string label = ProgramLabel(a);
  if (b.number != a.number) label += " (" + std::to_string(b.number) + " in B)";
  return label;
}

// ---- ghost entries

using GhostKey = std::tuple<int16_t, int16_t, int16_t, int>;  // input, PID in, PID out, entry

// The entries Get brings back: those on inputs 1..4 with an input PID; all of them otherwise.
std::vector<GhostKey> GhostKeys(const MuxConfig& cfg, DiffScope scope) {
  const GhostPidTable& t = cfg.B.GhostTable;
  std::vector<GhostKey> keys;
  for (int g = 0; g < StoredGhostCount(cfg); ++g) {
    // Read back, entries on inputs outside 1..kAsiInputs or without an input PID are left out on
    // both sides.
    if (ReadsBack(scope) && (t.Input[g] < 1 || t.Input[g] > kAsiInputs || t.PidIn[g] == kNoPid)) continue;
    keys.emplace_back(t.Input[g], t.PidIn[g], t.PidOut[g], g + 1);
  }
  // Sorting on the whole tuple also sorts by MapsBefore, as set_difference needs.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Orders entries by what they map, whichever entry of the table holds them.
bool MapsBefore(const GhostKey& x, const GhostKey& y) {
  // The entry number is ignored, so the same mapping held in another table entry is no difference.
  return std::tie(std::get<0>(x), std::get<1>(x), std::get<2>(x)) <
         std::tie(std::get<0>(y), std::get<1>(y), std::get<2>(y));
}

Difference GhostDifference(const GhostKey& key, bool onlyInA) {
  Difference d;
  d.kind = onlyInA ? DifferenceKind::GhostOnlyInA : DifferenceKind::GhostOnlyInB;
  const auto [input, in, out, entry] = key;
  d.ghost = GhostEntryRef{entry, input, in, out};
  d.line = "ghost input " + std::to_string(input) + " PID " + std::to_string(in) + " -> " + std::to_string(out) +
           (onlyInA ? ": only in A" : ": only in B");
  return d;
}

void DiffGhosts(const MuxConfig& a, const MuxConfig& b, DiffScope scope, std::vector<Difference>& out) {
  const std::vector<GhostKey> ka = GhostKeys(a, scope);
  const std::vector<GhostKey> kb = GhostKeys(b, scope);
  std::vector<GhostKey> onlyA, onlyB;
  // set_difference counts duplicates: a mapping held twice in A and once in B leaves one copy in
  // onlyA.
  std::set_difference(ka.begin(), ka.end(), kb.begin(), kb.end(), std::back_inserter(onlyA), MapsBefore);
  std::set_difference(kb.begin(), kb.end(), ka.begin(), ka.end(), std::back_inserter(onlyB), MapsBefore);
  // Reported in table order rather than mapping order.
  auto byEntry = [](const GhostKey& x, const GhostKey& y) { return std::get<3>(x) < std::get<3>(y); };
  std::sort(onlyA.begin(), onlyA.end(), byEntry);
  std::sort(onlyB.begin(), onlyB.end(), byEntry);
  for (const GhostKey& key : onlyA) out.push_back(GhostDifference(key, true));
  for (const GhostKey& key : onlyB) out.push_back(GhostDifference(key, false));
}

// `va` and `vb` must have one value per field; each differing field gets a copy of `base`, keeping
// its kind and program refs.
void DiffValues(const std::vector<Field>& fields, const std::vector<Value>& va, const std::vector<Value>& vb,
                const Difference& base, const std::string& prefix, std::vector<Difference>& out) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (va[i] == vb[i]) continue;
    Difference d = base;
    d.field = fields[i].name;
    d.valueA = Format(fields[i], va[i]);
    d.valueB = Format(fields[i], vb[i]);
    d.typedA = Typed(fields[i], va[i]);
    d.typedB = Typed(fields[i], vb[i]);
    d.line = prefix + d.field + ' ' + d.valueA + " -> " + d.valueB;
    out.push_back(std::move(d));
  }
}

}  // namespace

std::string_view DifferenceKindName(DifferenceKind kind) {
  switch (kind) {
    case DifferenceKind::Setting: return "setting";
    case DifferenceKind::ProgramField: return "program-field";
    case DifferenceKind::ProgramOnlyInA: return "program-only-in-a";
    case DifferenceKind::ProgramOnlyInB: return "program-only-in-b";
    case DifferenceKind::GhostOnlyInA: return "ghost-only-in-a";
    // GhostOnlyInB leaves the switch and takes the return below, which also answers for any value
    // outside the enumerators.
    case DifferenceKind::GhostOnlyInB: break;
  }
  return "ghost-only-in-b";
}

std::vector<Difference> DiffConfigurations(const MuxConfig& a, const MuxConfig& b, DiffScope scope) {
  std::vector<Difference> out;
  // The settings carried by the PAT and NIT are compared only when both configurations have
  // programs.
  const bool withPsi = StoredProgramCount(a) > 0 && StoredProgramCount(b) > 0;
  DiffValues(SettingFields(), SettingValues(a, withPsi, scope), SettingValues(b, withPsi, scope), Difference{}, "",
             out);

  const std::vector<int> partner = PairPrograms(a, b);
  // Marks B's programs paired with A's, so the loop after this one reports the rest as only in B.
  std::vector<bool> paired(static_cast<std::size_t>(StoredProgramCount(b)), false);
  for (int ka = 0; ka < StoredProgramCount(a); ++ka) {
    Difference base;
    base.programA = ProgramRefOf(a, ka);
    // An unpaired program of A gives one difference and none of its fields.
    if (partner[ka] < 0) {
      base.kind = DifferenceKind::ProgramOnlyInA;
      base.line = ProgramLabel(*base.programA) + ": only in A";
      out.push_back(std::move(base));
      continue;
    }
    const int kb = partner[ka];
    paired[kb] = true;
    base.kind = DifferenceKind::ProgramField;
    base.programB = ProgramRefOf(b, kb);
    DiffValues(ProgramFields(), ProgramValues(a, ka, scope), ProgramValues(b, kb, scope), base,
               PairLabel(*base.programA, *base.programB) + ": ", out);
  }
  for (int kb = 0; kb < StoredProgramCount(b); ++kb) {
    if (paired[kb]) continue;
    Difference d;
    d.kind = DifferenceKind::ProgramOnlyInB;
    d.programB = ProgramRefOf(b, kb);
    d.line = ProgramLabel(*d.programB) + ": only in B";
    out.push_back(std::move(d));
  }
  // Ghost differences come last, after every program difference.
  DiffGhosts(a, b, scope, out);
  return out;
}
