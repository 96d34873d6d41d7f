#include <algorithm>
#include <initializer_list>
#include <utility>
#include <optional>

#include "config/Cp1252.h"
#include "config/Pacing.h"
#include "config/StreamTypes.h"
#include "editors/SubtitleRules.h"
#include "json/ConfigurationJson.h"
#include "json/JsonStreamTypes.h"

namespace {

using Json = nlohmann::ordered_json;

// An object of these members, in this order, built in place. An ordered object copies every member,
// value and all, each time it grows (its keys are const and cannot move), and a document's last
// members come after the hundred programs: room for all is made first. `room` leaves space for members
// added later.
Json ObjectOf(std::initializer_list<std::pair<const char*, Json>> members, std::size_t room = 0) {
  Json object = Json::object();
  auto& slots = object.get_ref<Json::object_t&>();
  slots.reserve(members.size() + room);
  for (const auto& [key, value] : members) slots.emplace_back(key, value);
  return object;
}

Json PidOrNull(int16_t pid) { return pid == kNoPid ? Json(nullptr) : Json(pid); }

Json TypeOf(StreamKind kind, int16_t code) {
  const std::optional<std::string> name = StreamTypeName(kind, code);
  return name ? Json(*name) : Json(code);
}

Json StreamOf(StreamKind kind, int16_t type, int16_t in, int16_t out) {
  return ObjectOf({{"type", TypeOf(kind, type)}, {"in", PidOrNull(in)}, {"out", PidOrNull(out)}}, 1);
}

Json SubtitleOf(const DataStream& d) {
  if (d.SubtitleEnabled == 0) return nullptr;
  Json subtitle = ObjectOf({{"language", FieldUtf8(d.LanguageCode)}}, 1);
  // A 0x82 stream's descriptor carries a language only.
  if (d.Type == 0) {
    const std::optional<int32_t> listed = SubtitlingTypeOfNumber(d.SubtitlingType);
    subtitle["type"] = listed ? Json(SubtitleTypeText(*listed)) : Json(d.SubtitlingType);
  }
  return subtitle;
}

// Streams keep their slots: an unused slot before a used one is null, unused slots at the end are left out.
template <class Stream, std::size_t N, class Convert>
Json StreamList(const Stream (&slots)[N], Convert convert) {
  std::size_t used = 0;
  for (std::size_t j = 0; j < N; ++j)
    if (slots[j].PidOut != kNoPid) used = j + 1;
  Json list = Json::array();
  for (std::size_t j = 0; j < used; ++j) list.push_back(slots[j].PidOut == kNoPid ? Json(nullptr) : convert(slots[j]));
  return list;
}

Json ProgramOf(const MuxConfig& cfg, int k) {
  const ProgramEntry& p = cfg.A.Programs[k];
  const ServiceEntry& s = cfg.A.Services[k];
  Json program = ObjectOf({}, 12);
  program["name"] = FieldUtf8(s.ServiceName);
  program["provider"] = FieldUtf8(s.ProviderName);
  program["input"] = cfg.A.InputOfProgram[k];
  program["service_id"] = p.ServiceId;
  program["pmt_pid"] = cfg.A.PmtPidOfProgram[k];
  program["generate_pmt"] = p.GeneratePmt != 0;
  program["eit_present_following"] = (s.EitPresentFollowing & 1) != 0;
  program["eit_schedule"] = (s.EitSchedule & 1) != 0;
  program["pcr"] =
      ObjectOf({{"in", PidOrNull(p.PcrPidIn)}, {"out", PidOrNull(p.PcrPidOut)}, {"adjust", p.PcrAdjust != 0}});
  program["video"] =
      p.VideoPidOut == kNoPid ? Json(nullptr) : StreamOf(StreamKind::Video, p.VideoType, p.VideoPidIn, p.VideoPidOut);
  program["audio"] =
      StreamList(p.Audio, [](const AudioStream& a) { return StreamOf(StreamKind::Audio, a.Type, a.PidIn, a.PidOut); });
  program["data"] = StreamList(p.Data, [](const DataStream& d) {
    Json data = StreamOf(StreamKind::Data, d.Type, d.PidIn, d.PidOut);
    data["subtitle"] = SubtitleOf(d);
    return data;
  });
  return program;
}

// The pacing a record's rate gives in its mode; none without a rate the bit-rate field takes.
std::optional<Pacing> PacingOfRate(int64_t rate, bool byteMode) {
  if (!BitRateAccepted(rate, byteMode)) return std::nullopt;
  return PacingForBitRate(rate, byteMode);
}

}  // namespace

Json ConfigurationToJson(const MuxConfig& cfg) {
  const int programs = StoredProgramCount(cfg);
  const Json::number_integer_t bitRate = ActiveBitRate(cfg);
  Json doc = ObjectOf({}, 9);
  doc["format"] = kJsonFormatName;
  doc["version"] = kJsonFormatVersion;
  doc["network_name"] = FieldUtf8(cfg.A.NetworkName);
  doc["transport_stream_id"] = static_cast<uint16_t>(cfg.A.TransportStreamId);
  doc["bit_rate"] = bitRate;
  const Pacing pacing = ActivePacing(cfg);
  const bool byteMode = pacing.ByteGap != 0;
  doc["mode"] = byteMode ? "byte" : "pack";
  // A record read back from a device has the pacing but not the rate it came from: the pacing is
  // then written as it is, and so is any other the rate does not give.
  if (pacing != PacingOfRate(bitRate, byteMode).value_or(Pacing{}))
    doc["pacing"] = Json{{"packet_gaps", pacing.PacketGap}, {"byte_gap", pacing.ByteGap}};
  doc["programs"] = Json::array();
  for (int k = 0; k < programs; ++k) doc["programs"].push_back(ProgramOf(cfg, k));
  doc["ghosts"] = Json::array();
  const GhostPidTable& ghosts = cfg.B.GhostTable;
  for (int i = 0; i < StoredGhostCount(cfg); ++i)
    doc["ghosts"].push_back(ObjectOf({{"input", ghosts.Input[i]}, {"in", ghosts.PidIn[i]}, {"out", ghosts.PidOut[i]}}));
  return doc;
}
