// The image's tables as a transport stream: the same table packets as the image, nothing else, with
// continuity counters a demultiplexer accepts; and what ffprobe and libdvbpsi read from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FfprobeSupport.h"
#include "FileTestSupport.h"
#include "ImageTestSupport.h"
#include "config/StreamTypes.h"
#include "image/ImageWriter.h"
#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "image/TsHeader.h"

namespace {

// The image's packets that carry tables the device announces: sync byte 0x47, PID not the null PID.
std::vector<DevicePacket> AnnouncedTablePackets(const MuxConfig& cfg, int psiVersion) {
  std::vector<DevicePacket> tables;
  for (const DevicePacket& p : BuildImagePackets(cfg, psiVersion))
    if (p[0] == kTsSync && TsPid(p) != kNullPid) tables.push_back(p);
  return tables;
}

TEST(TableStream, IsTheImageTablePacketsRepeatedWithCountersCountingPerPid) {
  auto cfg = VariedConfig(12);  // two PMTs on the null PID, an SDT with continuation packets
  const std::vector<DevicePacket> tables = AnnouncedTablePackets(*cfg, 7);
  ASSERT_EQ(tables.size(), 1u + 1u + 3u + 10u);  // PAT, NIT, SDT and 2 continuations, 10 generated PMTs

  const int repeats = 20;  // past 16, so every counter wraps
  const std::vector<DevicePacket> stream = BuildTableStream(*cfg, 7, repeats);
  ASSERT_EQ(stream.size(), tables.size() * repeats);
  std::map<int, int> packetsOnPid;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    SCOPED_TRACE("packet " + std::to_string(i));
    DevicePacket expected = tables[i % tables.size()];
    int& seen = packetsOnPid[TsPid(expected)];
    expected[3] = static_cast<uint8_t>(0x10 | (seen++ % 16));
    EXPECT_TRUE(SameBytes(stream[i], expected));
  }
}

TEST(TableStream, LeavesOutWhatTheDeviceDoesNotAnnounce) {
  auto ghostsOnly = NewConfig();
  AddGhost(*ghostsOnly, 1, 100, 200);
  EXPECT_TRUE(BuildTableStream(*ghostsOnly, 1, kDefaultTableRepeats).empty());

  auto cfg = OneProgramExample();
  cfg->A.Programs[0].GeneratePmt = 0;  // the device keeps this PMT to itself
  const std::vector<DevicePacket> stream = BuildTableStream(*cfg, 1, 1);
  std::vector<int> pids;
  for (const DevicePacket& p : stream) pids.push_back(TsPid(p));
  EXPECT_EQ(pids, (std::vector<int>{kPatPid, kNitPid, kSdtPid}));
}

// What ffprobe makes of each stream_type the PMT announces, from the type alone (the stream carries
// no payload): codec type and codec, or neither where the type does not tell ffprobe the codec
// (0x1A, the MPEG-4 video type the device announces; 0x11, LATM or ADTS only the payload would tell;
// 0x82). ffprobe gives every stream its stream_type as codec_tag.
const std::map<uint8_t, std::pair<std::string, std::string>> kProbedCodecs = {
    {0x02, {"video", "mpeg2video"}}, {0x1B, {"video", "h264"}}, {0x1A, {"", ""}},
    {0x03, {"audio", "mp3"}},        {0x04, {"audio", "mp3"}},  {0x11, {"", ""}},
    {0x0F, {"audio", "aac"}},        {0x81, {"audio", "ac3"}},  {0x06, {"data", "bin_data"}},
    {0x82, {"", ""}},
};

struct ProbedStream {
  int pid = 0;
  int streamType = 0;
  std::string codecType;
  std::string codecName;
  bool operator==(const ProbedStream&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ProbedStream& s) {
  return out << "{PID " << s.pid << ", type " << s.streamType << ", " << s.codecType << " " << s.codecName << "}";
}

struct ProbedProgram {
  int number = 0;
  int pmtPid = 0;
  std::string serviceName;
  std::string provider;
  std::vector<ProbedStream> streams;
};

std::string FieldText(const char* field) { return {field, strnlen(field, kNameBytes)}; }

// The streams program k's PMT announces, as ffprobe should list them; none when the device does not
// generate the PMT.
std::vector<ProbedStream> ExpectedStreams(const ProgramEntry& p) {
  std::vector<ProbedStream> streams;
  if (!p.GeneratePmt) return streams;
  auto add = [&](int16_t pid, uint8_t streamType) {
    const auto& [type, name] = kProbedCodecs.at(streamType);
    streams.push_back({pid, streamType, type, name});
  };
  if (p.VideoPidOut != kNoPid) add(p.VideoPidOut, StreamTypeFor(StreamKind::Video, p.VideoType));
  for (const AudioStream& a : p.Audio)
    if (a.PidOut != kNoPid) add(a.PidOut, StreamTypeFor(StreamKind::Audio, a.Type));
  for (const DataStream& d : p.Data)
    if (d.PidOut != kNoPid) {
      const uint8_t type = StreamTypeFor(StreamKind::Data, d.Type);
      if (d.SubtitleEnabled && type == kPrivateDataStreamType)  // told by its subtitling descriptor
        streams.push_back({d.PidOut, type, "subtitle", "dvb_subtitle"});
      else
        add(d.PidOut, type);
    }
  return streams;
}

// ffprobe's programs with their streams, or a failure with what ffprobe said.
::testing::AssertionResult Probe(const std::filesystem::path& ts, std::vector<ProbedProgram>& programs) {
  nlohmann::json probed;
  const auto ran = ProbeJson(ts, "-f mpegts -show_programs -show_streams", probed);
  if (!ran) return ran;
  if (!probed.contains("programs"))
    return ::testing::AssertionFailure() << "ffprobe printed no programs: " << probed.dump()
                                         << FileText(ts.string() + ".log");
  for (const nlohmann::json& p : probed["programs"]) {
    ProbedProgram& program = programs.emplace_back();
    program.number = p.value("program_num", -1);
    program.pmtPid = p.value("pmt_pid", -1);
    const nlohmann::json tags = p.value("tags", nlohmann::json::object());
    program.serviceName = tags.value("service_name", "");
    program.provider = tags.value("service_provider", "");
    for (const nlohmann::json& s : p.value("streams", nlohmann::json::array()))
      program.streams.push_back({std::stoi(s.value("id", "-1"), nullptr, 16),
                                 std::stoi(s.value("codec_tag", "-1"), nullptr, 16), s.value("codec_type", ""),
                                 s.value("codec_name", "")});
  }
  return ::testing::AssertionSuccess();
}

class TablesProbed : public ::testing::TestWithParam<int> {};

// Every program with its service name and provider, every stream with its output PID and the codec
// its type announces, for up to 41 programs in one PAT section and beyond.
TEST_P(TablesProbed, ShowEveryProgramWithItsNamesAndStreams) {
  const int n = GetParam();
  auto cfg = VariedConfig(n);
  const TempDir folder;
  const std::filesystem::path ts = folder.path() / "tables.ts";
  ASSERT_TRUE(WriteTableStreamFile(ts, *cfg, 1, kDefaultTableRepeats));

  std::vector<ProbedProgram> programs;
  ASSERT_TRUE(Probe(ts, programs));
  ASSERT_EQ(programs.size(), static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE("program " + std::to_string(k));
    const ProbedProgram& probed = programs[static_cast<std::size_t>(k)];
    EXPECT_EQ(probed.number, cfg->A.Services[k].ServiceId);
    EXPECT_EQ(probed.pmtPid, cfg->A.PmtPidOfProgram[k]);
    EXPECT_EQ(probed.serviceName, FieldText(cfg->A.Services[k].ServiceName));
    EXPECT_EQ(probed.provider, FieldText(cfg->A.Services[k].ProviderName));
    EXPECT_EQ(probed.streams, ExpectedStreams(cfg->A.Programs[k]));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, TablesProbed, ::testing::Values(1, 12, 41, 100));

}  // namespace
