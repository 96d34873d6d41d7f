// qrmux onair as a script runs it: its exit codes, its JSON, --duration and --every by stream time,
// Ctrl-C that still prints the summary, and sources that are no stream.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "JsonDocuments.h"
#include "OnAirFixture.h"
#include "QrmuxRun.h"
#include "RecordBuilders.h"
#include "config/MuxFile.h"

namespace {

class OnAirCommand : public QrmuxTest {
 protected:
  void SetUp() override {
    QrmuxTest::SetUp();
    cfg_ = FixtureConfig();
    ASSERT_TRUE(SaveMuxFile(Path("one.MUX"), *cfg_));
    WriteBytes(Path("out.ts"), Flatten(FixtureOutput(*cfg_)));
  }
  std::unique_ptr<MuxConfig> cfg_;
};

TEST_F(OnAirCommand, TheConfiguredStreamExitsZeroAndItsDocumentSaysSo) {
  const RunResult text = Qrmux("onair " + Path("one.MUX") + " " + Path("out.ts"));
  EXPECT_EQ(text.exitCode, 0) << text.out << text.err;
  for (const char* part : {"Findings:\n  No problems found.\n", "Matches:\n  PAT (PID 0) as configured\n",
                           "  1.4  Continuity_count_error", "  2.3  PCR_error", "PIDs:\n",
                           "program 1 \"One\" video and PCR (PID 513)\n"})
    EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;

  const RunResult json = Qrmux("onair " + Path("one.MUX") + " " + Path("out.ts") + " --json");
  EXPECT_EQ(json.exitCode, 0);
  const auto documents = JsonDocuments(json.out);
  ASSERT_EQ(documents.size(), 1u);
  const nlohmann::json& d = documents[0];
  EXPECT_EQ(d["format"], "qr7710-config-onair");
  EXPECT_EQ(d["version"], 1);
  EXPECT_EQ(d["errors"], 0);
  EXPECT_EQ(d["interim"], false);
  EXPECT_EQ(d["indicators"].size(), 13u);  // twelve, and 2.3 for its two halves
  EXPECT_EQ(d["configured_rate"], d["measured_rate"]);
}

TEST_F(OnAirCommand, AFindingExitsOne) {
  std::vector<uint8_t> bytes = ReadBytes(Path("out.ts"));
  bytes.resize(bytes.size() / 2);  // the NIT comes every 5 s: the first half has one, so cut PIDs
  for (std::size_t at = 0; at < bytes.size(); at += kPacketSize)
    if (((bytes[at + 1] & 0x1F) << 8 | bytes[at + 2]) == kFixtureGhostPid) bytes[at + 2] = 0x51;  // to 0x251
  WriteBytes(Path("leak.ts"), bytes);
  const RunResult r = Qrmux("onair " + Path("one.MUX") + " " + Path("leak.ts") + " --json");
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const auto codes = JsonDocuments(r.out).at(0)["findings"];
  ASSERT_EQ(codes.size(), 2u) << r.out;
  EXPECT_EQ(codes[0]["code"], "pid-silent");
  EXPECT_EQ(codes[0]["ghost_entries"], nlohmann::json::array({1}));
  EXPECT_EQ(codes[1]["code"], "pid-leak");
  EXPECT_EQ(codes[1]["pid"], 0x251);
}

TEST_F(OnAirCommand, DurationAndEveryCountStreamTime) {
  const RunResult r = Qrmux("onair " + Path("one.MUX") + " " + Path("out.ts") + " --duration 2.5 --every 1 --json");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto documents = JsonDocuments(r.out);
  ASSERT_EQ(documents.size(), 3u) << r.out;  // at 1 s and 2 s, then the summary at 2.5 s
  EXPECT_EQ(documents[0]["interim"], true);
  EXPECT_EQ(documents[1]["interim"], true);
  EXPECT_EQ(documents[2]["interim"], false);
  EXPECT_NEAR(documents[0]["seconds"].get<double>(), 1.0, 0.001);
  EXPECT_NEAR(documents[2]["seconds"].get<double>(), 2.5, 0.001);
}

// Bytes passed over take their packet slots' time: 0.8 s of garbage before the stream is a gap in
// its time, after which the reports come at the period's multiples again, not one for each missed.
TEST_F(OnAirCommand, AGapInStreamTimeGivesOneLateReport) {
  std::vector<uint8_t> bytes(200'000, 0x00);  // 0.8 s at 2 Mbit/s
  const std::vector<uint8_t> stream = ReadBytes(Path("out.ts"));
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  WriteBytes(Path("late.ts"), bytes);
  const RunResult r = Qrmux("onair " + Path("one.MUX") + " " + Path("late.ts") + " --every 0.1 --duration 1 --json");
  const auto documents = JsonDocuments(r.out);
  ASSERT_EQ(documents.size(), 3u) << r.out;  // at 0.8 s (late), 0.9 s, then the summary at 1 s
  EXPECT_NEAR(documents[0]["seconds"].get<double>(), 0.8, 0.001);
  EXPECT_NEAR(documents[1]["seconds"].get<double>(), 0.9, 0.001);
  EXPECT_EQ(documents[2]["interim"], false);
}

// Bytes after the last packet take their packet slots as bytes passed over anywhere do: garbage
// there is a loss of sync; less than a packet is one the capture's end cut short, no fault.
TEST_F(OnAirCommand, BytesAfterTheLastPacketAreCounted) {
  const std::vector<uint8_t> stream = ReadBytes(Path("out.ts"));
  std::vector<uint8_t> garbage = stream, cut = stream;
  garbage.insert(garbage.end(), 10'000, 0x00);
  cut.insert(cut.end(), stream.begin(), stream.begin() + 100);
  WriteBytes(Path("garbage.ts"), garbage);
  WriteBytes(Path("cut.ts"), cut);
  const double seconds = JsonDocuments(Qrmux("onair " + Path("one.MUX") + " " + Path("out.ts") + " --json").out)
                             .at(0)["seconds"]
                             .get<double>();
  const struct {
    std::string file;
    int64_t skipped, syncLosses, syncByteErrors;
    int exitCode;
  } cases[] = {{"garbage.ts", 10'000, 1, 1, 1}, {"cut.ts", 100, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult r = Qrmux("onair " + Path("one.MUX") + " " + Path(c.file) + " --json");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    const nlohmann::json d = JsonDocuments(r.out).at(0);
    EXPECT_EQ(d["skipped_bytes"], c.skipped);
    EXPECT_GT(d["seconds"].get<double>(), seconds);
    EXPECT_EQ(d["indicators"][0]["count"], c.syncLosses);
    EXPECT_EQ(d["indicators"][1]["count"], c.syncByteErrors);
  }
}

TEST_F(OnAirCommand, SourcesThatAreNoStreamExitTwo) {
  std::vector<uint8_t> noise(100000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7 + 3) & 0x3F);  // no 0x47
  WriteBytes(Path("noise.ts"), noise);
  WriteBytes(Path("syncs.ts"), std::vector<uint8_t>(100000, 0x47));
  // Noise with two pairs of the stream's packets in it, as random bytes hold a few by chance.
  const std::vector<uint8_t> stream = ReadBytes(Path("out.ts"));
  std::vector<uint8_t> sparse = noise;
  for (const std::size_t at : {std::size_t{60'000}, std::size_t{30'000}})
    sparse.insert(sparse.begin() + static_cast<std::ptrdiff_t>(at), stream.begin(), stream.begin() + 2 * kPacketSize);
  WriteBytes(Path("sparse.ts"), sparse);
  auto empty = NewConfig();
  ASSERT_TRUE(SaveMuxFile(Path("empty.MUX"), *empty));
  const struct {
    std::string arguments, err;
  } cases[] = {
      {"onair {DIR}/one.MUX {DIR}/noise.ts", "noise.ts: no transport stream packets (100000 bytes passed over).\n"},
      {"onair {DIR}/one.MUX {DIR}/syncs.ts", "syncs.ts: no transport stream packets (100000 bytes passed over).\n"},
      {"onair {DIR}/one.MUX {DIR}/sparse.ts",
       "sparse.ts: no transport stream (100000 bytes passed over, 4 packets found).\n"},
      {"onair {DIR}/one.MUX /dev/urandom", "/dev/urandom: cannot be read (not a regular file).\n"},
      {"onair {DIR}/one.MUX /dev/zero", "/dev/zero: cannot be read (not a regular file).\n"},
      {"onair {DIR}/empty.MUX {DIR}/out.ts", "empty.MUX: the configuration sends nothing"},
      {"onair {DIR}/one.MUX {DIR}/out.ts --every 0", "--every takes a number of seconds from 0.001 to 1000000\n"},
      {"onair {DIR}/one.MUX", "give one MUXFILE and one SOURCE\n"},
      {"onair {DIR}/one.MUX - < {DIR}/out.ts", "SOURCE -: standard input is not read; give a capture file or udp://ADDRESS:PORT\n"},
  };
  for (const auto& c : cases) {
    std::string arguments = c.arguments;
    for (std::size_t at; (at = arguments.find("{DIR}")) != std::string::npos;) arguments.replace(at, 5, dir_.string());
    SCOPED_TRACE(arguments);
    const RunResult r = Qrmux(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Ctrl-C during a long run: the summary is printed after the reports so far, and the exit is its.
// SIGTERM (kill, timeout, a service manager) and SIGHUP (the terminal gone) end it the same way.
// The run is held where it must be: its reports fill a pipe the test stops reading, so it waits in
// its write when the signal comes, however fast it reads.
TEST_F(OnAirCommand, CtrlCAndTheOtherStopSignalsPrintTheSummary) {
  for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(stopSignal));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
      signal(stopSignal, SIG_DFL);  // not ignored as a test runner under nohup would have it
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      const std::string command =
          std::string(QRMUX_PATH) + " onair " + Path("one.MUX") + " " + Path("out.ts") + " --every 0.01 --json";
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    const auto readSome = [&] {
      char block[4096];
      const ssize_t got = read(pipeEnds[0], block, sizeof block);
      if (got > 0) out.append(block, static_cast<std::size_t>(got));
      return got > 0;
    };
    while (out.find("\"interim\": true") == std::string::npos && readSome()) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills; the run waits in its write
    kill(child, stopSignal);
    while (readSome()) {
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const auto documents = JsonDocuments(out);
    ASSERT_GE(documents.size(), 2u);
    const nlohmann::json& summary = documents.back();
    EXPECT_EQ(summary["interim"], false);
    EXPECT_EQ(documents[documents.size() - 2]["interim"], true);
    EXPECT_LT(summary["seconds"].get<double>(), 5.0) << "it stopped before the end";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), summary["errors"] == 0 ? 0 : 1) << "the exit is the summary's";
  }
}

}  // namespace
