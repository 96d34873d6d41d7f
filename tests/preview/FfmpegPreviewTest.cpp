// The preview of real captures, made by ffmpeg from its test sources, read back by ffprobe: the
// programs a configuration takes from two inputs, under their names and output PIDs, every frame
// of every stream still decodable.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FfprobeSupport.h"
#include "FileTestSupport.h"
#include "RecordBuilders.h"
#include "TestTools.h"
#include "config/Pacing.h"
#include "preview/PreviewMux.h"
#include "ts/TsFields.h"

namespace {

// Three seconds of two programs (input 1) or one (input 2): MPEG-2 video with the PCR, MPEG-1
// audio, and AC-3 audio on the second program.
std::string CaptureCommand(const std::filesystem::path& out, bool twoPrograms) {
  const std::string ffmpeg = ToolPath("ffmpeg") + " -hide_banner -loglevel error -y ";
  const std::string sources =
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
      "-f lavfi -i sine=frequency=440:duration=3 ";
  if (!twoPrograms)
    return ffmpeg + sources +
           "-map 0 -map 1 -c:v mpeg2video -b:v 300k -c:a mp2 -b:a 96k -streamid 0:0x401 "
           "-streamid 1:0x402 -muxrate 1000000 -f mpegts '" +
           out.string() + "'";
  return ffmpeg + sources +
         "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i sine=frequency=880:duration=3 "
         "-map 0 -map 1 -map 2 -map 3 -c:v mpeg2video -b:v 300k -c:a:0 mp2 -c:a:1 ac3 -b:a 96k "
         "-streamid 0:0x201 -streamid 1:0x202 -streamid 2:0x301 -streamid 3:0x302 "
         "-program program_num=1:title=A:st=0:st=1 -program program_num=2:title=B:st=2:st=3 "
         "-mpegts_pmt_start_pid 0x100 -muxrate 1500000 -f mpegts '" +
         out.string() + "'";
}

// ffprobe's answer as JSON; frames counted by decoding every stream.
::testing::AssertionResult Probe(const std::filesystem::path& ts, nlohmann::json& probed) {
  return ProbeJson(ts, "-count_frames -show_programs -show_streams", probed);
}

// Decoded frames per stream PID.
std::map<int, int> FramesByPid(const nlohmann::json& probed) {
  std::map<int, int> frames;
  for (const nlohmann::json& s : probed.value("streams", nlohmann::json::array()))
    frames[std::stoi(s.value("id", "-1"), nullptr, 16)] = std::stoi(s.value("nb_read_frames", "0"));
  return frames;
}

void AddStreams(ProgramEntry& p, int16_t videoIn, int16_t videoOut, int16_t audioIn, int16_t audioOut,
                int16_t audioType) {
  p.PcrPidIn = p.VideoPidIn = videoIn;
  p.PcrPidOut = p.VideoPidOut = videoOut;
  p.VideoType = 0;  // MPEG-2
  p.Audio[0] = {audioType, audioIn, audioOut, 0, 0};
}

TEST(FfmpegPreview, ProgramsOfTwoInputsComeOutUnderTheirNamesWithEveryFrame) {
  ASSERT_TRUE(ToolsFound({"ffmpeg", "ffprobe"}));
  const TempDir dir;
  const auto in1 = dir.path() / "in1.ts", in2 = dir.path() / "in2.ts", out = dir.path() / "out.ts";
  ASSERT_TRUE(RunLogged(CaptureCommand(in1, true), dir.path() / "ffmpeg1.log"));
  ASSERT_TRUE(RunLogged(CaptureCommand(in2, false), dir.path() / "ffmpeg2.log"));

  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Net");
  AddStreams(AddProgram(*cfg, 1, 0x500, 11, "Alpha"), 0x201, 0x511, 0x202, 0x512, 0);
  // Bravo's PMT is not generated: input 1's PMT of program 2 goes out rewritten through Bravo's map.
  ProgramEntry& bravo = AddProgram(*cfg, 1, 0x101, 2, "Bravo");
  AddStreams(bravo, 0x301, 0x611, 0x302, 0x612, 4);
  bravo.GeneratePmt = 0;
  AddStreams(AddProgram(*cfg, 2, 0x700, 13, "Charlie"), 0x401, 0x711, 0x402, 0x712, 0);
  cfg->A.Programs[0].PcrAdjust = cfg->A.Programs[2].PcrAdjust = 1;
  AddGhost(*cfg, 1, 0x101, 0x1101);  // input 1's own PMT of B, passed as it is
  SetPacing(*cfg, PacingForBitRate(4'000'000, true));

  std::vector<uint8_t> bytes;
  PreviewOptions options;
  options.inputs = {{1, in1, 0}, {2, in2, 0}};
  const PreviewReport report = RunPreview(*cfg, options, [&bytes](std::span<const uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  });
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.Dropped(), 0);
  WriteBytes(out, bytes);

  nlohmann::json probedOut, probed1, probed2;
  ASSERT_TRUE(Probe(out, probedOut));
  ASSERT_TRUE(Probe(in1, probed1));
  ASSERT_TRUE(Probe(in2, probed2));

  std::map<int, std::string> names;
  for (const nlohmann::json& p : probedOut["programs"])
    names[p.value("program_num", -1)] = p.value("tags", nlohmann::json::object()).value("service_name", "");
  EXPECT_EQ(names, (std::map<int, std::string>{{11, "Alpha"}, {2, "Bravo"}, {13, "Charlie"}}));

  const std::map<int, int> framesOut = FramesByPid(probedOut), frames1 = FramesByPid(probed1),
                           frames2 = FramesByPid(probed2);
  const std::map<int, int> expected{{0x511, frames1.at(0x201)}, {0x512, frames1.at(0x202)}, {0x611, frames1.at(0x301)},
                                    {0x612, frames1.at(0x302)}, {0x711, frames2.at(0x401)}, {0x712, frames2.at(0x402)}};
  for (const auto& [pid, frames] : expected) {
    EXPECT_GT(frames, 0) << pid;
    EXPECT_EQ(framesOut.count(pid) ? framesOut.at(pid) : -1, frames) << "output PID " << pid;
  }
  EXPECT_GT(report.packetsPerPid.at(0x1101), 0) << "the ghost PID";
  for (int pcrPid : {0x511, 0x711}) EXPECT_LE(report.pcrPerPid.at(pcrPid).worstTicks, 13) << pcrPid;
}

// A still picture at 25 frames a second, as ffmpeg's muxer writes it without a fixed rate: some
// frames are one packet, so the PCRs come in a row, 40 ms apart, far below any input's rate. The
// restamped PCRs still sit on their output positions.
TEST(FfmpegPreview, PcrsOfAStillPictureAt25FramesASecondLandOnTheirPositions) {
  ASSERT_TRUE(ToolsFound({"ffmpeg"}));
  const TempDir dir;
  const auto in = dir.path() / "still.ts";
  ASSERT_TRUE(RunLogged(ToolPath("ffmpeg") +
                            " -hide_banner -loglevel error -y -f lavfi -i color=c=blue:size=160x120:rate=25:duration=2 "
                            "-f lavfi -i sine=duration=2 -c:v mpeg2video -c:a mp2 -b:a 32k -f mpegts '" +
                            in.string() + "'",
                        dir.path() / "ffmpeg.log"));
  const std::vector<uint8_t> capture = ReadBytes(in);
  int slowPairs = 0;
  std::optional<std::pair<std::size_t, int64_t>> previous;
  for (std::size_t at = 0; at + kPacketSize <= capture.size(); at += kPacketSize) {
    const std::span<const uint8_t> packet(capture.data() + at, kPacketSize);
    const std::optional<int64_t> pcr = TsPid(packet) == 0x100 ? ReadPcr(packet) : std::nullopt;
    if (!pcr) continue;
    const auto bits = static_cast<int64_t>(at - (previous ? previous->first : at)) * 8;
    if (previous && bits * kPcrClockHz < 40'000 * (*pcr - previous->second)) ++slowPairs;
    previous = {at, *pcr};
  }
  ASSERT_GT(slowPairs, 0) << "the capture shows no PCRs slower than an input runs";

  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Net");
  ProgramEntry& still = AddProgram(*cfg, 1, 0x500, 1, "Still");
  AddStreams(still, 0x100, 0x511, 0x101, 0x512, 0);
  still.PcrAdjust = 1;
  SetPacing(*cfg, PacingForBitRate(1'000'000, true));
  PreviewOptions options;
  options.inputs = {{1, in, 0}};
  const PreviewReport report = RunPreview(*cfg, options, [](std::span<const uint8_t>) { return true; });
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.Dropped(), 0);
  EXPECT_GT(report.pcrPerPid.at(0x511).count, 20);
  EXPECT_LE(report.pcrPerPid.at(0x511).worstTicks, 1);
}

}  // namespace
