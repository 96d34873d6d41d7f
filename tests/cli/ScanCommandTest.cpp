// qrmux scan on captures that ffmpeg and GStreamer's mpegtsmux make, checked against what ffprobe
// reads of the same files, and the scan's refusals of what it cannot scan.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "FfprobeSupport.h"
#include "QrmuxRun.h"
#include "ToolCaptures.h"

namespace {

using nlohmann::json;

// The stream_types a stream of the codec ffprobe names may be announced with.
std::set<int> StreamTypesOf(const std::string& codec) {
  // ffprobe names a codec but the scan reports a stream_type, so each codec maps to the set of
  // stream_types the test accepts for it. mp2, aac and ac3 each accept two values; 0x06 appears
  // under both ac3 and dvb_subtitle.
  static const std::map<std::string, std::set<int>> kTypes{
      {"h264", {0x1B}}, {"mpeg2video", {0x02}}, {"mpeg1video", {0x01}}, {"mp2", {0x03, 0x04}},
      {"aac", {0x0F, 0x11}}, {"ac3", {0x81, 0x06}}, {"dvb_subtitle", {0x06}}};
  const auto found = kTypes.find(codec);
  // A codec missing from the table gives an empty set, so the check at the stream_type comparison
  // fails for any stream_type and prints the codec name.
  return found != kTypes.end() ? found->second : std::set<int>{};
}

// Every program ffprobe finds is a service of the scan with the same PIDs, names and kinds.
void ExpectScanAgreesWithProbe(const json& scanned, const json& probed) {
  std::map<int, json> services;
  // Services are keyed by service_id. A repeated service_id overwrites the earlier entry, which
  // then shows up as a size mismatch just below.
  for (const json& service : scanned["services"]) services[service["service_id"].get<int>()] = service;
  // ASSERT rather than EXPECT, so a count mismatch stops here instead of producing one failure per
  // missing program.
  ASSERT_EQ(services.size(), probed["programs"].size());
  for (const json& program : probed["programs"]) {
    // ffprobe's program_num is compared against the scan's service_id.
    const int number = program["program_num"];
    SCOPED_TRACE("program " + std::to_string(number));
    ASSERT_TRUE(services.count(number));
    const json& service = services[number];
    EXPECT_EQ(service["pmt_pid"], program["pmt_pid"]);
    EXPECT_EQ(service["pcr_pid"], program["pcr_pid"]);
    // A program with no tags becomes an empty object, so the scan must then report a null name and
    // a null provider.
    const json tags = program.value("tags", json::object());
    EXPECT_EQ(service["name"], tags.contains("service_name") ? tags["service_name"] : json(nullptr));
    EXPECT_EQ(service["provider"], tags.contains("service_provider") ? tags["service_provider"] : json(nullptr));
    EXPECT_GT(service["bit_rate"].get<int64_t>(), 0);

    std::map<int, json> streams;
    // Streams are keyed by PID, so stream order does not matter in either report.
    for (const json& stream : service["streams"]) streams[stream["pid"].get<int>()] = stream;
    ASSERT_EQ(streams.size(), program["streams"].size());
    for (const json& probedStream : program["streams"]) {
      // ffprobe gives the stream id as a hex string. With base 16, stoi also accepts a leading
      // "0x", so "0x65" becomes 101.
      const int pid = std::stoi(probedStream["id"].get<std::string>(), nullptr, 16);
      SCOPED_TRACE("PID " + std::to_string(pid));
      ASSERT_TRUE(streams.count(pid));
      const json& stream = streams[pid];
      const std::string codec = probedStream["codec_name"];
      EXPECT_TRUE(StreamTypesOf(codec).count(stream["stream_type"].get<int>())) << codec << " " << stream["stream_type"];
      EXPECT_EQ(stream["kind"], probedStream["codec_type"]);
      const json streamTags = probedStream.value("tags", json::object());
      EXPECT_EQ(stream["language"], streamTags.contains("language") ? streamTags["language"] : json(nullptr));
      EXPECT_GT(stream["bit_rate"].get<int64_t>(), 0);
      // The peak rate of a stream is never below its mean rate.
      EXPECT_GE(stream["peak_bit_rate"].get<int64_t>(), stream["bit_rate"].get<int64_t>());
    }
  }
}

TEST_F(QrmuxTest, ScanOfFfmpegAndGstreamerCapturesAgreesWithFfprobe) {
  // The captures are made fresh by ffmpeg and GStreamer, so the test cannot run without them.
  ASSERT_TRUE(CaptureToolsFound());
  const std::string ffmpegTs = Path("ffmpeg.ts"), gstTs = Path("gst.ts");
  ASSERT_TRUE(RunLogged(FfmpegCaptureCommand(ffmpegTs), Path("ffmpeg.log")));
  ASSERT_TRUE(RunLogged(GstreamerCaptureCommand(gstTs), Path("gst.log")));

  // The inputs are numbered 1 and 3 rather than 1 and 2, so the report must carry the numbers
  // given on the command line, not the position of each input.
  const RunResult r = Qrmux("scan --input 1=" + ffmpegTs + " --input 3=" + gstTs + " --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json document = json::parse(r.out);
  EXPECT_EQ(document["format"], "qr7710-config-scan");
  EXPECT_EQ(document["version"], 1);
  ASSERT_EQ(document["inputs"].size(), 2u);
  const std::string captures[] = {ffmpegTs, gstTs};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(captures[i]);
    const json& input = document["inputs"][i];
    EXPECT_EQ(input["input"], i == 0 ? 1 : 3);
    EXPECT_EQ(input["timing"], "pcr");
    EXPECT_EQ(input["unannounced_pids"].size(), i == 0 ? 1u : 0u) << "ffmpeg's SDT PID";
    json probed;
    ASSERT_TRUE(ProbeJson(captures[i], "-show_programs", probed));
    ExpectScanAgreesWithProbe(input, probed);
  }
  // This depends on the GStreamer capture's layout and on the scan keeping its order: the second
  // service, third stream is the DVB subtitle stream.
  const json& subtitles = document["inputs"][1]["services"][1]["streams"][2];
  EXPECT_EQ(subtitles["kind"], "subtitle");
  EXPECT_EQ(subtitles["subtitling_type"], 0x10);
}

TEST_F(QrmuxTest, ScanRefusesWhatItCannotScan) {
  // A capture with no tables: 3000 packets on PIDs 101 and 102.
  WritePlainCapture(Path("plain.ts"), {101, 102}, 3000);
  std::ofstream(Path("empty.ts")).close();
  {
    std::ofstream noise(Path("noise.ts"), std::ios::binary);
    // Fills 100000 bytes from a fixed multiplicative pattern; the scan must refuse this file as no
    // transport stream.
    for (int i = 0; i < 100'000; ++i) noise.put(static_cast<char>(i * 7919 % 251));
  }
  // Each case gives a command line and a piece of text that stderr must contain; {DIR} stands for
  // the test directory.
  const struct {
    std::string arguments;
    std::string err;
  } cases[] = {
      {"scan", "give at least one --input"},
      {"scan --input 5={DIR}/plain.ts", "--input takes N=FILE.ts with N from 1 to 4"},
      {"scan --input 1={DIR}/plain.ts --input-rate 2=1000000", "--input-rate 2 names an input not given"},
      {"scan --input 1={DIR}/plain.ts --input-rate 1=10", "--input-rate takes N=BITRATE"},
      {"scan --input 1={DIR}/plain.ts --seconds -1", "--seconds takes a number of seconds"},
      {"scan --input 1={DIR}/noise.ts", "input 1: {DIR}/noise.ts is no transport stream"},
      {"scan --input 1=- < {DIR}/empty.ts", "input 1: <stdin> is empty"},
      {"scan --input 1=- < /dev/zero", "standard input is scanned only when it is a file"},
      {"scan --input 1=/dev/zero", "/dev/zero: "},
      // The base of a draft is read before any capture is scanned: nothing of the scan is printed.
      {"scan --input 1={DIR}/plain.ts --propose -o {DIR}/d.json --into {DIR}/absent.MUX",
       "qrmux scan: {DIR}/absent.MUX: Cannot open input file. (No such file or directory)\n"},
      {"scan --input 1={DIR}/plain.ts --propose -o {DIR}/d.json --into {DIR}/empty.ts",
       "qrmux scan: {DIR}/empty.ts: File corrupted!\n"},
  };
  for (const auto& c : cases) {
    auto expand = [this](std::string text) {
      // Replaces every "{DIR}" (5 characters) in the text until none is left.
      for (std::size_t at; (at = text.find("{DIR}")) != std::string::npos;) text.replace(at, 5, dir_.string());
      return text;
    };
    SCOPED_TRACE(c.arguments);
    const RunResult r = Qrmux(expand(c.arguments));
    // Every refusal exits with status 2 and writes nothing to stdout.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(expand(c.err)), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(QrmuxTest, ScanOfACaptureWithoutTablesListsItsPidsAtTheRateGiven) {
  WritePlainCapture(Path("plain.ts"), {101, 102}, 3000);
  // Standard input is redirected from a regular file, which is the only form of stdin the scan
  // accepts.
  const RunResult r = Qrmux("scan --input 2=- --input-rate 2=1504000 < " + Path("plain.ts"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With 188-byte packets, 3000 packets are 4512000 bits, which take 3.000 s at 1504000 bit/s.
  // Split evenly, each PID carries 1500 packets: 2256000 bits over 3 s gives 752000 bit/s.
  EXPECT_EQ(r.out,
            "Input 2: <stdin>: no PAT, 3000 packets, timed at the 1504000 bit/s given, 3.000 s read, 0 damaged "
            "sections, 0 bytes skipped.\n"
            "  No PAT came: every PID that carried packets is listed as unannounced.\n"
            "  Unannounced PID 101: 752000 bit/s, peak 752000 bit/s\n"
            "  Unannounced PID 102: 752000 bit/s, peak 752000 bit/s\n");
}

}  // namespace
