// The whole way from captures to the output on air, through the real qrmux: scan and propose a
// draft from an ffmpeg and a GStreamer capture that share PIDs, import it, check it, preview it with
// the same captures, and read the preview with ffprobe: every proposed service is there under its
// name with its streams, and each stream decodes to as many frames as it does in its capture.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FfprobeSupport.h"
#include "QrmuxRun.h"
#include "ToolCaptures.h"

namespace {

using nlohmann::json;

struct DecodedStream {
  std::string codec;
  std::string frames;  // as ffprobe counts them (nb_read_frames)
};

// Each PID of the programs of `ts` that ffprobe finds, with what it decodes there; and each program's
// name by its number.
struct DecodedCapture {
  std::map<int, DecodedStream> streams;
  std::map<int, std::string> names;  // by program_number; "" when the SDT gives none
  std::map<int, std::vector<int>> pidsOf;  // by program_number
};

::testing::AssertionResult Decode(const std::string& ts, DecodedCapture& decoded) {
  json probed;
  if (auto r = ProbeJson(ts, "-show_programs -count_frames", probed); !r) return r;
  for (const json& program : probed["programs"]) {
    const int number = program["program_num"];
    decoded.names[number] = program.value("tags", json::object()).value("service_name", "");
    for (const json& stream : program["streams"]) {
      const int pid = std::stoi(stream["id"].get<std::string>(), nullptr, 16);
      decoded.pidsOf[number].push_back(pid);
      decoded.streams[pid] = {stream.value("codec_name", ""), stream.value("nb_read_frames", "")};
    }
  }
  return ::testing::AssertionSuccess();
}

// The (input PID, output PID) of each stream a program of the draft carries.
std::vector<std::pair<int, int>> StreamsOf(const json& program) {
  std::vector<std::pair<int, int>> streams;
  if (program.contains("video")) streams.emplace_back(program["video"]["in"], program["video"]["out"]);
  for (const char* kind : {"audio", "data"})
    for (const json& stream : program[kind]) streams.emplace_back(stream["in"], stream["out"]);
  return streams;
}

TEST_F(QrmuxTest, ProposalFromFfmpegAndGstreamerCapturesGoesOnAirWithEveryFrame) {
  ASSERT_TRUE(CaptureToolsFound());
  const std::map<int, std::string> captures{{1, Path("ffmpeg.ts")}, {2, Path("gst.ts")}};
  ASSERT_TRUE(RunLogged(FfmpegCaptureCommand(captures.at(1)), Path("ffmpeg.log")));
  ASSERT_TRUE(RunLogged(GstreamerCaptureCommand(captures.at(2)), Path("gst.log")));
  const std::string inputs = " --input 1=" + captures.at(1) + " --input 2=" + captures.at(2);

  RunResult r = Qrmux("scan" + inputs + " --propose -o " + Path("draft.json") + " --bit-rate auto");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With the draft in a file, the notes follow the scan's report on standard output.
  EXPECT_NE(r.out.find("proposed 4 programs"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("moved to"), std::string::npos) << "the captures share PIDs: " << r.out;
  r = Qrmux("import " + Path("draft.json") + " -o " + Path("draft.MUX"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Qrmux("check " + Path("draft.MUX"));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;

  // Exit 0: the auto rate carries every packet, GStreamer's subtitle bursts included.
  r = Qrmux("preview " + Path("draft.MUX") + inputs + " -o " + Path("out.ts"));
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

  json draft;
  std::ifstream(Path("draft.json")) >> draft;
  std::map<int, DecodedCapture> decodedInputs;
  for (const auto& [input, capture] : captures) ASSERT_TRUE(Decode(capture, decodedInputs[input]));
  DecodedCapture onAir;
  ASSERT_TRUE(Decode(Path("out.ts"), onAir));

  ASSERT_EQ(draft["programs"].size(), 4u);
  EXPECT_EQ(onAir.names.size(), 4u);
  for (const json& program : draft["programs"]) {
    const int serviceId = program["service_id"];
    SCOPED_TRACE("service " + std::to_string(serviceId));
    ASSERT_TRUE(onAir.names.count(serviceId));
    EXPECT_EQ(onAir.names[serviceId], program["name"]);
    const auto streams = StreamsOf(program);
    EXPECT_EQ(onAir.pidsOf[serviceId].size(), streams.size());
    // Frames are compared exactly: the preview runs until every capture has ended and nothing
    // waits, so it cuts nothing at the ends.
    const DecodedCapture& source = decodedInputs.at(program["input"].get<int>());
    for (const auto& [in, out] : streams) {
      SCOPED_TRACE("PID " + std::to_string(in) + " -> " + std::to_string(out));
      ASSERT_TRUE(source.streams.count(in));
      ASSERT_TRUE(onAir.streams.count(out));
      EXPECT_EQ(onAir.streams.at(out).codec, source.streams.at(in).codec);
      EXPECT_EQ(onAir.streams.at(out).frames, source.streams.at(in).frames);
      EXPECT_NE(onAir.streams.at(out).frames, "0");
    }
  }
}

}  // namespace
