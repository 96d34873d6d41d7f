// qrmux as a script sees it: exit codes, what it prints, and the files it writes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "CaptureBuilders.h"
#include "QrmuxRun.h"
#include "FakeDevices.h"
#include "FileTestSupport.h"
#include "RecordBuilders.h"
#include "cli/SecondsText.h"
#include "config/Cp1252.h"
#include "config/MuxFile.h"
#include "config/Pacing.h"
#include "device/DeviceEmulator.h"
#include "image/ControlPackets.h"
#include "image/TableStream.h"

namespace {

namespace fs = std::filesystem;

// A command line qrmux refuses: nothing on stdout, exactly `err` on stderr.
struct Refusal {
  std::string arguments;
  std::string err;
};

void ExpectRefusals(std::span<const Refusal> refusals, int exitCode) {
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = Qrmux(c.arguments);
    EXPECT_EQ(r.exitCode, exitCode);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// None of these files exist, and an unreadable input also exits 2. So the "usage: qrmux" text on
// stderr is what shows that each line was refused as a usage error.
TEST_F(QrmuxTest, UsageErrorsExitWithTwo) {
  for (const char* arguments : {"", "frobnicate", "image", "image x.MUX", "image x.MUX -o", "show a b",
                                "image x.MUX -o y --version 32", "pacing", "send x.MUX", "show x --bogus",
                                "tables x.MUX", "tables x.MUX -o y --repeat 0", "tables x.MUX -o y --repeat ten",
                                "tables x.MUX -o y --version 32", "import x.json", "import -o y.MUX",
                                "send x.MUX --device d --trace", "verify x.MUX --device d --trace"}) {
    SCOPED_TRACE(arguments);
    const RunResult r = Qrmux(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: qrmux"), std::string::npos) << r.err;
  }
  // One exact text pins the layout of a usage error: the command's own complaint, then its usage
  // line.
  EXPECT_EQ(Qrmux("show a b").err, "qrmux show: give one MUXFILE\nusage: qrmux show MUXFILE [--json]\n");
  const RunResult help = Qrmux("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  // This only finds each name somewhere in the help text. EveryCommandHasARow compares the listed
  // commands themselves.
  for (const char* name :
       {"image", "tables", "parse", "show", "import", "pacing", "send", "get", "emulate", "check", "diff", "verify"})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  EXPECT_EQ(Qrmux("send --help").exitCode, 0);
}

// Every option that takes seconds has one range, and says it: a length too short to be any time (or a
// report period of no time at all) is refused before any file is read.
TEST_F(QrmuxTest, EveryOptionThatTakesSecondsRefusesWhatIsNoTime) {
  const std::string mux = Path("sample.MUX"), ts = Path("in1.ts");
  // The capture exists, so a refusal can only come from the seconds value and not from a missing
  // input.
  WritePlainCapture(ts, {101}, 10);
  const struct {
    std::string command, option, zeroMeans;
  } options[] = {
      {"onair " + mux + " " + ts, "--every", ""},
      {"onair " + mux + " " + ts, "--duration", ""},
      {"preview " + mux + " --input 1=" + ts + " -o " + Path("out.ts"), "--duration", ""},
      {"scan --input 1=" + ts, "--seconds", ", or 0 for the whole capture"},
  };
  for (const auto& o : options) {
    // Each text fails differently. The first three are far below 0.001 in several spellings,
    // 0.0009 is just below, and 1000000.5 is just above. -1 is negative, nan and inf are not
    // finite, and 1s carries a unit.
    for (const char* seconds : {"0.00000001", "1e-9", "1e-12", "0.0009", "1000000.5", "-1", "nan", "inf", "1s"}) {
      SCOPED_TRACE(o.command + " " + o.option + " " + seconds);
      const RunResult r = Qrmux(o.command + " " + o.option + " " + seconds);
      EXPECT_EQ(r.exitCode, 2);
      // Only scan's --seconds gives a meaning to 0, and its message says so; the other options say
      // the bare range.
      const std::string wanted = ": " + o.option + " takes a number of seconds from 0.001 to 1000000" + o.zeroMeans;
      EXPECT_NE(r.err.find(wanted + "\nusage: qrmux "), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  // Preview was refused on every seconds value, so its -o file never came into being.
  EXPECT_FALSE(fs::exists(Path("out.ts")));
  // Ticks run at 27000 per second: 0.001 s → 27000 and 1000000 s → 27·10¹². "0" is no time for
  // SecondsAsTicks but 0 for SecondsOrZeroAsTicks, and empty text is neither.
  const struct {
    std::string text;
    std::optional<int64_t> ticks, ticksOrZero;
  } texts[] = {
      {"0.001", 27'000, 27'000}, {"1e-3", 27'000, 27'000}, {"1000000", 27'000'000'000'000, 27'000'000'000'000},
      {"0", std::nullopt, 0},    {"0.0", std::nullopt, 0}, {"", std::nullopt, std::nullopt},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(SecondsAsTicks(t.text), t.ticks) << t.text;
    EXPECT_EQ(SecondsOrZeroAsTicks(t.text), t.ticksOrZero) << t.text;
  }
}

// The conventions of other command-line tools: --opt=value, "--" before words that look like options,
// "-" for standard input or output, help CMD, and --version for qrmux's own version.
TEST_F(QrmuxTest, CommandLinesFollowTheUsualConventions) {
  const std::string sample = Path("sample.MUX");
  // A file whose name starts with '-' can only be reached as a path after "--". The JSON feeds the
  // import-from-standard-input case.
  fs::copy_file(sample, Path("-dash.MUX"));
  std::ofstream(Path("sample.json")) << Qrmux("show " + sample + " --json").out;
  struct Case {
    std::string arguments;
    int exitCode;
    std::string out;  // the start of stdout
    std::string err;  // the start of stderr
  };
  // The expected output of "help send" is whatever "send --help" prints, so the two must print the
  // same.
  const std::string sendHelp = Qrmux("send --help").out;
  // "-o" is glued to its path in one case to try the attached short form. --pat-version=7 and
  // --version 7 must write the same image (checked below). tables to stdout must start with 'G',
  // the 0x47 sync byte of a transport stream packet. "show -- --help" takes --help as a file name.
  const Case cases[] = {
      {"--version", 0, std::string("qrmux ") + QR_PROJECT_VERSION, ""},
      {"help send", 0, sendHelp, ""},
      {"help", 0, "usage: qrmux <command>", ""},
      {"help frobnicate", 2, "", "qrmux: unknown command 'frobnicate'\nusage: qrmux <command>"},
      {"help help", 0, "usage: qrmux help [<command>]\n\nprint the commands", ""},
      {"shwo x.MUX", 2, "", "qrmux: unknown command 'shwo'\nDid you mean 'qrmux show'?\n\nusage: qrmux <command>"},
      {"improt", 2, "", "qrmux: unknown command 'improt'\nDid you mean 'qrmux import'?\n"},
      {"vrify", 2, "", "qrmux: unknown command 'vrify'\nDid you mean 'qrmux verify'?\n"},
      {"help send get", 2, "", "qrmux help: give one command\nusage: qrmux help [<command>]\n"},
      {"image " + sample + " -o" + Path("a.img") + " --pat-version=7", 0, "", ""},
      {"image " + sample + " -o " + Path("b.img") + " --version 7", 0, "", ""},
      {"image " + sample + " -o " + Path("c.img") + " --pat-version 32", 2, "",
       "qrmux image: --pat-version takes a number from 0 to 31\nusage: qrmux image MUXFILE -o IMAGEFILE [--pat-version N]\n"},
      {"image " + sample + " -o " + Path("c.img") + " --pat-version", 2, "", "qrmux image: --pat-version"},
      {"tables " + sample + " --repeat=2 -o -", 0, "G", ""},
      {"show --json -- " + Path("-dash.MUX"), 0, "{", ""},
      {"show -- --help", 2, "", "--help: Cannot open input file."},
      {"import - -o " + Path("d.MUX") + " < " + Path("sample.json"), 0, "", ""},
      {"map COM3 --remove=1 --bogus", 2, "", "qrmux map: The following argument was not expected: --bogus\n"},
  };
  // Only the start of each stream is compared, so a case pins a prefix and leaves the rest of the
  // text free.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = Qrmux(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
  EXPECT_TRUE(FileText(Path("a.img")) == FileText(Path("b.img"))) << "--pat-version=7 and --version 7 differ";
  // The record imported from standard input shows as the sample does, so "-" read the whole
  // document.
  EXPECT_EQ(Qrmux("show " + Path("d.MUX")).out, Qrmux("show " + sample).out);
}

// "-" is standard input where a command reads a file and standard output where it writes one, so that
// commands chain through pipes; what a pipe brings is checked as a file is.
TEST_F(QrmuxTest, ADashReadsStandardInputAndWritesStandardOutput) {
  const std::string sample = Path("sample.MUX");
  ASSERT_EQ(Qrmux("image " + sample + " -o " + Path("sample.img")).exitCode, 0);
  std::ofstream(Path("sample.json")) << Qrmux("show " + sample + " --json").out;
  const std::string image = FileText(Path("sample.img"));
  const std::string shown = Qrmux("show " + sample).out;
  // The same record given by name and through standard input must give the same output from show,
  // check and diff.
  EXPECT_EQ(Qrmux("show - < " + sample).out, shown);
  EXPECT_EQ(Qrmux("check - < " + sample).exitCode, 0);
  EXPECT_EQ(Qrmux("diff - " + sample + " < " + sample).out, "No differences.\n");
  // Bytes written to standard output with "-o -" must equal the bytes written to a file, for
  // image, parse and import alike.
  EXPECT_TRUE(Qrmux("image - -o - < " + sample).out == image) << "image - -o -";
  ASSERT_EQ(Qrmux("parse " + Path("sample.img") + " -o " + Path("parsed.MUX")).exitCode, 0);
  EXPECT_TRUE(Qrmux("parse - -o - < " + Path("sample.img")).out == FileText(Path("parsed.MUX"))) << "parse - -o -";
  ASSERT_EQ(Qrmux("import - -o " + Path("imported.MUX") + " < " + Path("sample.json")).exitCode, 0);
  EXPECT_TRUE(Qrmux("import " + Path("sample.json") + " -o -").out == FileText(Path("imported.MUX"))) << "import -o -";
  // An image given where a record is expected is corrupt input, so it is no answer: exit 2.
  EXPECT_EQ(Qrmux("show - < " + Path("sample.img")).err, "<stdin>: File corrupted!\n");
  EXPECT_EQ(Qrmux("show - < " + Path("sample.img")).exitCode, 2);
  // A JSON document read as a record gets a second line pointing to import.
  EXPECT_EQ(Qrmux("show - < " + Path("sample.json")).err,
            "<stdin>: File corrupted!\n<stdin> looks like a JSON configuration: qrmux import makes a .MUX file of it.\n");
  // An endless input is cut at the limit named in the message rather than read until memory runs
  // out.
  EXPECT_EQ(Qrmux("import - -o " + Path("zero.MUX") + " < /dev/zero").err,
            "<stdin>: longer than 4194304 bytes: no configuration is.\n");
}

// Standard input can be read once: a second "-" would read nothing, and a made-up difference or an
// empty image would follow. A command given two is refused before it reads anything.
TEST_F(QrmuxTest, StandardInputNamedTwiceIsAUsageError) {
  const std::string sample = Path("sample.MUX");
  ASSERT_EQ(Qrmux("image " + sample + " -o " + Path("sample.img")).exitCode, 0);
  const Refusal cases[] = {
      {"diff - - < " + sample,
       "qrmux diff: standard input can be read only once\nusage: qrmux diff A.MUX B.MUX [--json]\n"},
      {"parse - -o " + Path("parsed.MUX") + " --base - < " + Path("sample.img"),
       "qrmux parse: standard input can be read only once\n"
       "usage: qrmux parse IMAGEFILE -o MUXFILE [--base MUXFILE]\n"},
  };
  // Both refusals come before anything is read. The second would otherwise create parsed.MUX.
  ExpectRefusals(cases, 2);
  EXPECT_FALSE(fs::exists(Path("parsed.MUX")));
}

TEST_F(QrmuxTest, HelpSaysWhereTheConfigFolderIs) {
  // A build tree is writable: the folder stays beside qrmux, whatever the environment says.
  const RunResult help = Qrmux("--help", "XDG_CONFIG_HOME=" + Path("xdg"));
  // The limits text comes before the executable on the shell line, so it sets XDG_CONFIG_HOME for
  // that one run only. The folder must still be the Config folder beside QRMUX_PATH.
  EXPECT_NE(help.out.find((fs::path(QRMUX_PATH).parent_path() / "Config").string()), std::string::npos) << help.out;
}

TEST_F(QrmuxTest, ShowJsonPrintsTheDocumentedFormatWithDecodedNames) {
  const RunResult r = Qrmux("show " + Path("sample.MUX") + " --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // rfind at position 0 is a starts-with test. The document must open with format, then version,
  // then network_name, at two-space indent.
  EXPECT_EQ(r.out.rfind("{\n  \"format\": \"qr7710-config\",\n  \"version\": 1,\n  \"network_name\"", 0), 0u) << r.out;
  // These values come from SampleRecord. Program 2, "Canal 2", is on input 3 with PMT PID 266 =
  // 256 + 10. Data is expected empty, although every Data entry is filled with type 0 and kNoPid.
  // The ghost is input 2, 300 → 400.
  for (const char* expected :
       {"\"network_name\": \"Rede São\"", "\"transport_stream_id\": 5", "\"bit_rate\": 38000000", "\"mode\": \"byte\"",
        "\"name\": \"Canal 2\"", "\"provider\": \"Rede\"", "\"input\": 3", "\"pmt_pid\": 266", "\"type\": \"MPEG2\"",
        "\"data\": []",
        "\"ghosts\": [\n    {\n      \"input\": 2,\n      \"in\": 300,\n      \"out\": 400\n    }\n  ]"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  const RunResult text = Qrmux("show " + Path("sample.MUX"));
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("Canal 1"), std::string::npos) << text.out;
}

// show's program table lines up by characters: a name with letters outside ASCII takes more bytes
// in UTF-8 than it takes places on a terminal.
TEST_F(QrmuxTest, ShowAlignsNamesByCharacters) {
  auto cfg = SampleRecord();
  // Only program 2 gets the accented name, so the two lines differ in bytes but should not differ
  // in column.
  StoreName(cfg->A.Services[1].ServiceName, 10, 10, *Utf8ToCp1252("São Paulo"));
  ASSERT_TRUE(SaveMuxFile(Path("accented.MUX"), *cfg));
  const std::string out = Qrmux("show " + Path("accented.MUX")).out;
  // Where a program's service ID stands on its line, in characters.
  const auto column = [&out](const std::string& name, const std::string& serviceId) {
    // Finds the line holding the name and takes what stands before the service ID. It counts only
    // bytes that are not UTF-8 continuation bytes (10xxxxxx), so "São" counts as 3 characters, not
    // 4 bytes.
    const std::size_t start = out.rfind('\n', out.find(name)) + 1;
    const std::string before = out.substr(start, out.find(serviceId, start) - start);
    return std::count_if(before.begin(), before.end(), [](char c) { return (c & 0xC0) != 0x80; });
  };
  ASSERT_NE(out.find("São Paulo"), std::string::npos) << out;
  // Service IDs 100 and 101 belong to the two programs. The two-space padding keeps the search
  // from matching the digits inside another number.
  EXPECT_EQ(column("São Paulo", "  101  "), column("Canal 1", "  100  ")) << out;
}

// What show --json prints, import reads back: from a file and from standard input.
TEST_F(QrmuxTest, ImportOfShowJsonGivesTheConfigurationBack) {
  const RunResult show = Qrmux("show " + Path("sample.MUX") + " --json");
  ASSERT_EQ(show.exitCode, 0);
  std::ofstream(Path("sample.json")) << show.out;
  // The same document is imported from a file and from standard input.
  for (const std::string& source : {Path("sample.json"), "- < " + Path("sample.json")}) {
    SCOPED_TRACE(source);
    // back.MUX is removed each time, so the second round cannot pass on the first round's file.
    fs::remove(Path("back.MUX"));
    const RunResult r = Qrmux("import " + source + " -o " + Path("back.MUX"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The sample's network name is not plain ASCII, so the check that import runs reports this
    // warning while still writing the file.
    EXPECT_EQ(r.err, "check: warning name-shown-otherwise: the network name \"Rede São\" shows on receivers as "
                     "\"Rede S\u00aao\": the tables carry it in Windows-1252 without a DVB character table\n"
                     "check: 0 errors, 1 warning.\n");
    // A diff with no differences against the original shows the JSON round trip lost nothing.
    EXPECT_EQ(Qrmux("diff " + Path("sample.MUX") + " " + Path("back.MUX")).out, "No differences.\n");
  }
}

TEST_F(QrmuxTest, ImportRefusesWithEveryProblemAndWritesNothing) {
  // Two independent problems, an unknown key and an audio PID of 9000, are both reported before
  // the refusal. This gives exit 1 and "2 problems".
  std::ofstream(Path("bad.json")) << R"({"format": "qr7710-config", "version": 1, "colour": 1,
    "programs": [{"name": "News", "service_id": 5, "pmt_pid": 256, "pcr": {"in": 101, "out": 301},
                  "audio": [{"in": 102, "out": 9000}]}]})";
  std::ofstream(Path("old.MUX")) << "older";
  const RunResult r = Qrmux("import " + Path("bad.json") + " -o " + Path("old.MUX"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Path("bad.json") + ": colour: unknown key\n" + Path("bad.json") +
                       ": programs[0].audio[0].out: 9000 is not a PID (0..8191)\nNothing written: 2 problems.\n");
  // The old file keeps its 5 bytes, so a refused import never opened it for writing.
  EXPECT_EQ(FileText(Path("old.MUX")), "older");

  std::ofstream(Path("cut.json")) << "{\"format\": \"qr7710-config\",\n";
  const RunResult syntax = Qrmux("import - -o " + Path("new.MUX") + " < " + Path("cut.json"));
  EXPECT_EQ(syntax.exitCode, 1);
  EXPECT_EQ(syntax.err.substr(0, 29), "<stdin>: line 2, column 1: sy") << syntax.err;
  EXPECT_FALSE(fs::exists(Path("new.MUX")));
}

// The check looks at the imported configuration; its findings are warnings and the file is written.
TEST_F(QrmuxTest, ImportPrintsTheCheckFindingsAndWrites) {
  // Service ID 0 is an error to check but not a reason for import to refuse: exit 0 with the
  // finding on stderr.
  std::ofstream(Path("zero.json")) << R"({"format": "qr7710-config", "version": 1, "bit_rate": 38000000,
    "programs": [{"name": "News", "service_id": 0, "pmt_pid": 256, "pcr": {"in": 101, "out": 301},
                  "audio": [{"in": 102, "out": 302}]}]})";
  const RunResult r = Qrmux("import " + Path("zero.json") + " -o " + Path("zero.MUX"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "check: error service-id-zero: program 1 \"News\" has service ID 0, which the PAT keeps for the NIT\n"
            "check: 1 error, 0 warnings.\n");
  // check on the written file exits 1 with that error, which shows the file holds the imported
  // content.
  EXPECT_EQ(Qrmux("check " + Path("zero.MUX")).exitCode, 1) << "the file was written";
}

// A name from a file of unknown origin must not reach the terminal as control codes.
TEST_F(QrmuxTest, ShowPrintsControlCharactersOfNamesEscaped) {
  auto cfg = SampleRecord();
  // The network name is a terminal title sequence (ESC ] 0;x BEL), which a raw print would hand to
  // the terminal.
  StoreName(cfg->A.NetworkName, 10, 10, "\x1b]0;x\x07");
  // ESC [2J clears a screen, 0x7f is DEL, and 0x9d is a byte in the C1 range.
  StoreName(cfg->A.Services[0].ServiceName, 10, 10, "\x1b[2J\x7f\x9d");
  ASSERT_TRUE(SaveMuxFile(Path("escape.MUX"), *cfg));
  for (const char* mode : {"", " --json"}) {
    SCOPED_TRACE(mode);
    const RunResult r = Qrmux("show " + Path("escape.MUX") + mode);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    EXPECT_EQ(r.out.find('\x7f'), std::string::npos);
    EXPECT_EQ(r.out.find("\xc2\x9d"), std::string::npos) << "a C1 control";
    EXPECT_NE(r.out.find("\\u001b]0;x\\u0007"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\u001b[2J\\u007f\\u009d"), std::string::npos) << r.out;
  }
}

TEST_F(QrmuxTest, BadRecordFilesAreRefused) {
  // Five bytes are no record: "File corrupted!" and exit 2, since no answer can be given.
  std::ofstream(Path("short.MUX")) << "short";
  const RunResult corrupt = Qrmux("show " + Path("short.MUX"));
  EXPECT_EQ(corrupt.exitCode, 2);
  EXPECT_EQ(corrupt.err, Path("short.MUX") + ": File corrupted!\n");
  EXPECT_EQ(corrupt.out, "");
  // An empty configuration has nothing to send, so no image is written for it.
  ASSERT_TRUE(SaveMuxFile(Path("empty.MUX"), MuxConfig{}));
  const RunResult empty = Qrmux("image " + Path("empty.MUX") + " -o " + Path("empty.img"));
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "Nothing to send: add programs or ghost PIDs first.\n");
  EXPECT_FALSE(fs::exists(Path("empty.img")));
  // Nor for a ghost PID that no input map can carry.
  auto ghost = SampleRecord();
  // A ghost PID OUT of 8191 is refused, and the message numbers entries from 1: index 0 is "entry
  // 1".
  ghost->B.GhostTable.PidOut[0] = 8191;
  ASSERT_TRUE(SaveMuxFile(Path("ghost.MUX"), *ghost));
  const RunResult refused = Qrmux("image " + Path("ghost.MUX") + " -o " + Path("ghost.img"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Ghost PID entry 1 (input 2) has PID OUT 8191: a PID must be from 0 to 8190.\n");
  EXPECT_FALSE(fs::exists(Path("ghost.img")));
}

// Every error goes to stderr with the system's cause beside the tool's own text; stdout stays empty
// and nothing is waited on.
TEST_F(QrmuxTest, FileErrorsSayTheirCauseOnStderr) {
  ASSERT_EQ(Qrmux("image " + Path("sample.MUX") + " -o " + Path("sample.img")).exitCode, 0);
  const std::string fifo = Path("fifo");
  // Opening a FIFO to read waits for a writer. The 5-second bound below checks that each such
  // input is refused without that wait.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  struct Case {
    std::string arguments;
    std::string err;
    int exitCode = 2;  // an input that cannot be read; 1 for an output that cannot be written
  };
  const Case cases[] = {
      {"show " + Path("absent.MUX"), Path("absent.MUX") + ": Cannot open input file. (No such file or directory)\n"},
      {"show " + Path("folder"), Path("folder") + ": Cannot open input file. (Is a directory)\n"},
      {"show " + fifo, fifo + ": Cannot open input file. (not a regular file)\n"},
      {"image " + fifo + " -o " + Path("x.img"), fifo + ": Cannot open input file. (not a regular file)\n"},
      {"parse " + fifo + " -o " + Path("x.MUX"), fifo + ": Cannot open input file. (not a regular file)\n"},
      {"parse /dev/zero -o " + Path("x.MUX"), "/dev/zero: Cannot open input file. (not a regular file)\n"},
      {"import " + fifo + " -o " + Path("x.MUX"), fifo + ": Cannot open input file. (not a regular file)\n"},
      {"parse " + Path("sample.img") + " -o " + Path("x.MUX") + " --base " + fifo,
       fifo + ": Cannot open input file. (not a regular file)\n"},
      {"parse " + Path("sample.img") + " -o " + Path("folder"), Path("folder") + ": Error at Save. (Is a directory)\n", 1},
      {"parse " + Path("sample.img") + " -o " + fifo, fifo + ": Error at Save. (not a regular file)\n", 1},
      {"image " + Path("sample.MUX") + " -o " + Path("folder"),
       Path("folder") + ": the image file cannot be written. (Is a directory)\n", 1},
      {"image " + Path("sample.MUX") + " -o " + Path("missing/x.img"),
       Path("missing/x.img") + ": the image file cannot be written. (No such file or directory)\n", 1},
  };
  // Inputs that cannot be read exit 2 and outputs that cannot be written exit 1. Every message
  // ends with the system's cause in parentheses.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto started = std::chrono::steady_clock::now();
    const RunResult r = Qrmux(c.arguments);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // The FIFO and the folder are still what they were, and no x.MUX or x.img appeared from any
  // case.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_FALSE(fs::exists(Path("x.MUX")));
  EXPECT_FALSE(fs::exists(Path("x.img")));
}

TEST_F(QrmuxTest, AFullDiskLeavesAnOlderFileWhole) {
  // 50000 bytes are far above the 512-byte limit, so the older files could not be rewritten in
  // place without being cut.
  const std::string older(50000, 'x');
  std::ofstream(Path("old.img")) << older;
  std::ofstream(Path("old.MUX")) << older;
  ASSERT_EQ(Qrmux("image " + Path("sample.MUX") + " -o " + Path("sample.img")).exitCode, 0);
  // A file-size limit of 512 bytes fails writes as a full disk does (with EFBIG).
  const std::string fullDisk = "trap '' XFSZ; ulimit -f 1;";
  const RunResult image = Qrmux("image " + Path("sample.MUX") + " -o " + Path("old.img"), fullDisk);
  EXPECT_EQ(image.exitCode, 1);
  EXPECT_EQ(image.err, Path("old.img") + ": the image file cannot be written. (File too large)\n");
  const RunResult parse = Qrmux("parse " + Path("sample.img") + " -o " + Path("old.MUX"), fullDisk);
  EXPECT_EQ(parse.exitCode, 1);
  EXPECT_EQ(parse.err, Path("old.MUX") + ": Error at Save. (File too large)\n");
  EXPECT_TRUE(FileText(Path("old.img")) == older) << "the older image was cut";
  EXPECT_TRUE(FileText(Path("old.MUX")) == older) << "the older record was cut";
  // Four entries are expected: sample.MUX, sample.img, old.img and old.MUX. A fifth would be a
  // temporary file left by a failed save.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 4) << "no temporary file is left";
}

// The stream is the table stream of the record (to a file or to stdout), and what the image refuses,
// or a configuration whose image carries no tables, writes nothing.
TEST_F(QrmuxTest, TablesWritesTheImageTablesAsAStreamOrNothing) {
  const RunResult file = Qrmux("tables " + Path("sample.MUX") + " -o " + Path("sample.ts") + " --version 7 --repeat 3");
  ASSERT_EQ(file.exitCode, 0) << file.err;
  EXPECT_EQ(file.out + file.err, "");
  // The file must equal the flattened BuildTableStream for PAT version 7 and 3 repeats. Without
  // --version and --repeat, version 1 and kDefaultTableRepeats are expected.
  EXPECT_TRUE(ReadBytes(Path("sample.ts")) == Flatten(BuildTableStream(*SampleRecord(), 7, 3)));
  const RunResult piped = Qrmux("tables " + Path("sample.MUX") + " -o -");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  const std::vector<uint8_t> pipedBytes(piped.out.begin(), piped.out.end());
  EXPECT_TRUE(pipedBytes == Flatten(BuildTableStream(*SampleRecord(), 1, kDefaultTableRepeats)));

  auto ghostsOnly = SampleRecord();
  // With no programs but its ghost PID kept, the record has something to send but no tables, so
  // tables refuses with kNoTablesToExport.
  ghostsOnly->A.ProgramCount = 0;
  ASSERT_TRUE(SaveMuxFile(Path("ghosts.MUX"), *ghostsOnly));
  ASSERT_TRUE(SaveMuxFile(Path("empty.MUX"), MuxConfig{}));
  fs::create_directory(Path("folder"));
  const Refusal cases[] = {
      {"tables " + Path("empty.MUX") + " -o " + Path("x.ts"), "Nothing to send: add programs or ghost PIDs first.\n"},
      {"tables " + Path("ghosts.MUX") + " -o " + Path("x.ts"), std::string(kNoTablesToExport) + "\n"},
      {"tables " + Path("ghosts.MUX") + " -o -", std::string(kNoTablesToExport) + "\n"},
      {"tables " + Path("sample.MUX") + " -o " + Path("folder"),
       Path("folder") + ": the transport stream file cannot be written. (Is a directory)\n"},
  };
  // These refusals are failures of the work, not usage errors, so they exit 1. No x.ts is written
  // for them.
  ExpectRefusals(cases, 1);
  EXPECT_FALSE(fs::exists(Path("x.ts")));
}

TEST_F(QrmuxTest, PacingPrintsTheEffectiveRateAndRefusesWhatDoesNotFit) {
  const RunResult byteMode = Qrmux("pacing 38000000");
  ASSERT_EQ(byteMode.exitCode, 0);
  // A request of 38000000 bit/s comes out as 38001122 in effect; the gap list is the pattern
  // printed for that rate.
  EXPECT_NE(byteMode.out.find("effective rate: 38001122"), std::string::npos);
  EXPECT_NE(byteMode.out.find("packet gaps: 133 132 133 133 132 133 132 133 133 132"), std::string::npos);
  EXPECT_NE(Qrmux("pacing 38000000 --pack").out.find("packet gaps: 881 880"), std::string::npos);
  // A rate above the ceiling, one below the floor, and one that is not a number all get the same
  // range message and exit 1. --pack has a higher floor.
  for (const char* rate : {"216000001", "1000", "abc"}) {
    const RunResult refused = Qrmux(std::string("pacing ") + rate);
    EXPECT_EQ(refused.exitCode, 1) << rate;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "The bit rate must be between 358070 and 216000000 bit/s in Byte mode.\n");
  }
  EXPECT_EQ(Qrmux("pacing 1000 --pack").err, "The bit rate must be between 617865 and 216000000 bit/s in Pack mode.\n");
}

TEST_F(QrmuxTest, ImageThenParseGivesTheRecordBack) {
  ASSERT_EQ(Qrmux("image " + Path("sample.MUX") + " -o " + Path("sample.img") + " --version 7").exitCode, 0);
  // The image is 16 packets of 188 bytes. That matches the sixteen packet kinds that
  // SendWithATrace lists for this record.
  EXPECT_EQ(fs::file_size(Path("sample.img")), 188u * 16);
  const RunResult parsed = Qrmux("parse " + Path("sample.img") + " -o " + Path("back.MUX"));
  ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
  EXPECT_EQ(parsed.out, "");
  EXPECT_EQ(parsed.err, "");
  MuxConfig back{};
  ASSERT_EQ(LoadMuxFile(Path("back.MUX"), back), MuxLoadResult::Loaded);
  const auto sample = SampleRecord();
  EXPECT_EQ(back.A.ProgramCount, 2);
  EXPECT_EQ(back.A.TransportStreamId, 5);
  EXPECT_STREQ(back.A.NetworkName, sample->A.NetworkName);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(back.A.InputOfProgram[k], sample->A.InputOfProgram[k]);
    EXPECT_STREQ(back.A.Services[k].ServiceName, sample->A.Services[k].ServiceName);
    EXPECT_EQ(back.A.Programs[k].Audio[0].PidIn, sample->A.Programs[k].Audio[0].PidIn);
    // Audio type 4 and PCR adjust 1 are the values SampleRecord set, so they must survive the
    // image and come back.
    EXPECT_EQ(back.A.Programs[k].Audio[0].Type, 4);
    EXPECT_EQ(back.A.Programs[k].PcrAdjust, 1);
  }
  EXPECT_EQ(back.B.GhostTable.Count, 1);
  EXPECT_EQ(back.B.GhostTable.PidOut[0], 400);
  EXPECT_EQ(PacingOf(back.A.NetworkParams), PacingOf(sample->A.NetworkParams));
}

// A file longer than any image is read up to the largest one, as Get reads its read-back: what the
// parser reads lies inside that, so the outcome is the image's, in bounded memory and time.
TEST_F(QrmuxTest, ParseReadsNoMoreThanTheLargestImage) {
  ASSERT_EQ(Qrmux("image " + Path("sample.MUX") + " -o " + Path("long.img")).exitCode, 0);
  // A 4 GiB sparse file. The 20-second CPU limit would end a run that read it whole, so exit 0
  // shows the read stopped at the largest image size.
  fs::resize_file(Path("long.img"), std::uintmax_t{1} << 32);  // a sparse tail of zeros
  const RunResult r = Qrmux("parse " + Path("long.img") + " -o " + Path("long.MUX"), "ulimit -t 20;");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  MuxConfig back{};
  ASSERT_EQ(LoadMuxFile(Path("long.MUX"), back), MuxLoadResult::Loaded);
  EXPECT_EQ(back.A.ProgramCount, 2);
}

// What holds no readable image is a failure: exit 1, "Error in file." once per bad input map, and
// the -o file is left as it was.
TEST_F(QrmuxTest, ParseOfNothingReadableFailsAndLeavesTheOutputAlone) {
  std::ofstream(Path("noise.img")) << std::string(3000, 'x');
  std::ofstream(Path("empty.img"));
  for (const char* image : {"noise.img", "empty.img"}) {
    SCOPED_TRACE(image);
    // The output is rewritten before each image, so each round compares against a fresh copy of
    // the same bytes.
    ASSERT_TRUE(SaveMuxFile(Path("out.MUX"), *SampleRecord()));
    const std::string before = FileText(Path("out.MUX"));
    const RunResult r = Qrmux("parse " + Path(image) + " -o " + Path("out.MUX"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // Four "Error in file." lines for noise and for an empty file alike, with exit 1 and the -o
    // file unchanged.
    EXPECT_EQ(r.err, "Error in file.\nError in file.\nError in file.\nError in file.\n");
    EXPECT_TRUE(FileText(Path("out.MUX")) == before) << "the -o file was changed";
  }
  const RunResult null = Qrmux("parse /dev/null -o " + Path("null.MUX"));
  // /dev/null is not a regular file, so it is an unreadable input: exit 2, unlike the unreadable
  // contents above.
  EXPECT_EQ(null.exitCode, 2);
  EXPECT_EQ(null.err, "/dev/null: Cannot open input file. (not a regular file)\n");
  EXPECT_FALSE(fs::exists(Path("null.MUX")));
}

// A device emulator in a child process, stopped when the test ends.
TEST_F(QrmuxTest, SendThenGetAgainstTheEmulator) {
  const std::string device = Path("COM5");
  EmulatorProcess emulator(device);
  // The emulator object returns even when its link never appeared, so the test stops here if it
  // did not.
  ASSERT_TRUE(fs::is_symlink(device));
  const RunResult sent = Qrmux("send " + Path("sample.MUX") + " --device " + device);
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "Process successful!\n");
  EXPECT_EQ(sent.err, "");
  const RunResult got = Qrmux("get -o " + Path("device.MUX") + " --device " + device);
  ASSERT_EQ(got.exitCode, 0) << got.err;
  // get prints a one-line summary of what it read back: the PAT version and the program count.
  EXPECT_EQ(got.out, "PAT version 1, 2 programs\n");
  EXPECT_EQ(got.err, "");
  MuxConfig back{};
  ASSERT_EQ(LoadMuxFile(Path("device.MUX"), back), MuxLoadResult::Loaded);
  EXPECT_EQ(back.A.ProgramCount, 2);
  EXPECT_STREQ(back.A.Services[1].ServiceName, "Canal 2");
}

// (About 5 s: a silent device is waited for until the read-back's time-out.)
TEST_F(QrmuxTest, AFailedTransferSaysItsCodeOnStderr) {
  const std::string device = Path("COM6");
  // A silent device never plays back. send fails with error 3, and get also says the memory is
  // empty; both exit 1.
  EmulatorProcess emulator(device, {"--fault", "silent"});
  const RunResult sent = Qrmux("send " + Path("sample.MUX") + " --device " + device);
  EXPECT_EQ(sent.exitCode, 1);
  EXPECT_EQ(sent.out, "");
  EXPECT_EQ(sent.err, "Error 3: nothing read back from the device within the time-out\n");
  ASSERT_TRUE(SaveMuxFile(Path("kept.MUX"), *SampleRecord()));
  const std::string before = FileText(Path("kept.MUX"));
  const RunResult got = Qrmux("get -o " + Path("kept.MUX") + " --device " + device);
  EXPECT_EQ(got.exitCode, 1);
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.err, "Mux memory is empty!\nError 3: nothing read back from the device within the time-out\n");
  // The failed get left kept.MUX byte for byte as it was.
  EXPECT_TRUE(FileText(Path("kept.MUX")) == before);
}

// A device that plays back a cycle with no input maps in it: "Error in file." four times, exit 1,
// and the -o file untouched.
TEST_F(QrmuxTest, GetOfAnUnreadableImageFailsAndLeavesTheOutputAlone) {
  EmulatorOptions options;
  options.paced = false;
  options.linkPath = Path("COM7");
  // The header announces 188 × 3 = 564 bytes: itself plus two 188-byte packets filled with 0x11
  // and 0x12. That is a whole cycle holding no input map.
  const DevicePacket header = BuildHeaderPacket(188 * 3, ComputePacing("38000000", true));
  options.storedImage.assign(header.begin(), header.end());
  for (int k = 0; k < 2; ++k) options.storedImage.insert(options.storedImage.end(), 188, static_cast<uint8_t>(0x11 + k));
  DeviceEmulator device(options);
  ASSERT_FALSE(device.start());
  ASSERT_TRUE(SaveMuxFile(Path("kept.MUX"), *SampleRecord()));
  const std::string before = FileText(Path("kept.MUX"));
  const RunResult got = Qrmux("get -o " + Path("kept.MUX") + " --device " + Path("COM7"));
  EXPECT_EQ(got.exitCode, 1);
  EXPECT_EQ(got.out, "");
  // As with parse, four "Error in file." lines, exit 1, and the -o file unchanged.
  EXPECT_EQ(got.err, "Error in file.\nError in file.\nError in file.\nError in file.\n");
  EXPECT_TRUE(FileText(Path("kept.MUX")) == before) << "the -o file was changed";
  device.stop();
}

// Two sends at once from one installation, to two devices: each device gets its own record's image.
TEST_F(QrmuxTest, TwoSendsAtOnceEachLoadTheirOwnImage) {
  auto other = SampleRecord();
  // One program and TS ID 9 make this image differ from the sample's, so a swap between the two
  // sends would show.
  other->A.ProgramCount = 1;
  other->A.TransportStreamId = 9;
  ASSERT_TRUE(SaveMuxFile(Path("other.MUX"), *other));
  for (const char* name : {"sample", "other"}) {
    // Each record's image is written first, as the expected bytes for the device it is sent to.
    ASSERT_EQ(Qrmux("image " + Path(name + std::string(".MUX")) + " -o " + Path(name + std::string(".img"))).exitCode, 0);
  }
  EmulatorProcess first(Path("COM1"), {"--store", Path("first.stored")});
  EmulatorProcess second(Path("COM2"), {"--store", Path("second.stored")});
  // Both sends run at the same time from one copy of qrmux. Each emulator stores what it was
  // loaded with, so the comparisons below catch one send's image reaching the other device.
  auto sendFirst = std::async(std::launch::async, [&] { return Qrmux("send " + Path("sample.MUX") + " --device " + Path("COM1")); });
  auto sendSecond = std::async(std::launch::async, [&] { return Qrmux("send " + Path("other.MUX") + " --device " + Path("COM2")); });
  const RunResult a = sendFirst.get();
  const RunResult b = sendSecond.get();
  EXPECT_EQ(a.out, "Process successful!\n") << a.err;
  EXPECT_EQ(b.out, "Process successful!\n") << b.err;
  EXPECT_TRUE(FileText(Path("first.stored")) == FileText(Path("sample.img"))) << "the first device got another image";
  EXPECT_TRUE(FileText(Path("second.stored")) == FileText(Path("other.img"))) << "the second device got another image";
}

// A send traced against the emulator: the image goes out packet by packet after the stop commands
// and the load, the play-back comes in, each line named by what it is, in time order.
TEST_F(QrmuxTest, SendWithATraceWritesALineForEveryPacketEachWay) {
  ASSERT_EQ(Qrmux("image " + Path("sample.MUX") + " -o " + Path("sample.img")).exitCode, 0);
  const std::string image = FileText(Path("sample.img"));
  const std::string device = Path("COM9");
  EmulatorProcess emulator(device);
  const RunResult sent = Qrmux("send " + Path("sample.MUX") + " --device " + device + " --trace " + Path("link.trace"));
  ASSERT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.err, "");

  std::istringstream text(FileText(Path("link.trace")));
  std::string title;
  std::getline(text, title);
  // The title line names the command and the device, then a start time that is left unchecked.
  EXPECT_EQ(title.rfind("# qr7710-config link trace: qrmux send on " + device + ", started ", 0), 0u) << title;
  struct Line {
    double ms;
    std::string direction, kind, hex;
  };
  std::vector<Line> lines;
  for (std::string row; std::getline(text, row);) {
    Line line{};
    std::istringstream words(row);
    // Each row is a time in ms, a direction, and then the packet's kind followed by the first
    // sixteen bytes as " xx" groups.
    words >> line.ms >> line.direction;
    std::getline(words >> std::ws, line.kind);
    // Sixteen " xx" groups take 48 characters, and +1 skips the leading space. For a 60-character
    // rest, hexAt is 13.
    const std::size_t hexAt = line.kind.size() - 16 * 3 + 1;  // sixteen " xx" at the end
    line.hex = line.kind.substr(hexAt);
    // The kind is what stands before the hex, with its padding spaces trimmed.
    line.kind = line.kind.substr(0, line.kind.find_last_not_of(' ', hexAt - 1) + 1);
    lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  // Times must never go back. The reported line adds 2: one for the title and one for counting
  // from 1.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].ms, lines[i - 1].ms) << "line " << i + 2;

  // What went out: stop commands, the load, then every packet of the image in its order.
  std::vector<const Line*> out;
  for (const Line& line : lines)
    if (line.direction == "out") out.push_back(&line);
  const std::size_t imagePackets = image.size() / kPacketSize;
  const auto load = std::find_if(out.begin(), out.end(), [](const Line* l) { return l->kind == "load"; });
  ASSERT_NE(load, out.end());
  // Every line that went out before the load must be a stop command.
  for (auto it = out.begin(); it != load; ++it) EXPECT_EQ((*it)->kind, "command stop");
  // The load must be followed by at least one line per image packet.
  ASSERT_GE(static_cast<std::size_t>(out.end() - load), imagePackets + 1);
  for (std::size_t k = 0; k < imagePackets; ++k) {
    std::string hex;
    for (std::size_t b = 0; b < 16; ++b) {
      char byte[4];
      // Each expected hex field is the first 16 bytes of an image packet, formatted "%02x " with
      // the last space removed.
      std::snprintf(byte, sizeof byte, "%02x ", static_cast<uint8_t>(image[k * kPacketSize + b]));
      hex += byte;
    }
    hex.pop_back();
    EXPECT_EQ(load[static_cast<std::ptrdiff_t>(k + 1)]->hex, hex) << "image packet " << k;
  }
  // The header names the image's total size, and there are eight input maps, the spare map, PCR
  // lists, then PAT, NIT, SDT and one PMT per program.
  const std::vector<std::string> imageKinds = {
      "header " + std::to_string(image.size()) + " bytes", "map input 1", "map input 2", "map input 3",
      "map input 4", "map input 5", "map input 6", "map input 7", "map input 8", "spare map", "PCR lists",
      "PAT version 1", "NIT", "SDT", "PMT program 100", "PMT program 101"};
  ASSERT_EQ(imageKinds.size(), imagePackets);
  for (std::size_t k = 0; k < imagePackets; ++k)
    EXPECT_EQ(load[static_cast<std::ptrdiff_t>(k + 1)]->kind, imageKinds[k]);
  // A play-back command went out somewhere after the load.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const Line* l) { return l->kind == "command play-back"; }));

  // What came in: the played-back image, header first, in the same order.
  std::vector<std::string> in;
  for (const Line& line : lines)
    if (line.direction == "in") in.push_back(line.kind);
  // The play-back is found by its header line. The sixteen kinds that follow must be the image's
  // in order, and no line may be a drop.
  const auto header = std::find(in.begin(), in.end(), imageKinds[0]);
  ASSERT_GE(in.end() - header, static_cast<std::ptrdiff_t>(imagePackets)) << "no whole cycle came back";
  EXPECT_TRUE(std::equal(imageKinds.begin(), imageKinds.end(), header));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.direction == "drop"; }), 0);
}

// A trace that cannot be written stops the command before anything reaches the device, and a file
// that is no trace is left as it was.
TEST_F(QrmuxTest, ATraceThatCannotBeOpenedStopsTheTransfer) {
  const std::string device = Path("COM9");
  EmulatorProcess emulator(device, {"--store", Path("stored.img")});
  fs::create_directory(Path("folder"));
  // other.MUX is a record in a trace's place. It must be refused as no trace and left as it is.
  fs::copy_file(Path("sample.MUX"), Path("other.MUX"));  // a file that is no trace, and no input here
  const std::string record = FileText(Path("sample.MUX"));
  const struct {
    std::string command;
    int exitCode;
  } commands[] = {
      {"send " + Path("sample.MUX"), 1}, {"get -o " + Path("got.MUX"), 1}, {"verify " + Path("sample.MUX"), 2}};
  const struct {
    std::string path;
    std::string cause;
  } traces[] = {{Path("folder"), "Is a directory"},
                {Path("other.MUX"), "not a link trace; it is left as it is"},
                {Path("missing/link.trace"), "No such file or directory"}};
  for (const auto& c : commands) {
    for (const auto& t : traces) {
      SCOPED_TRACE(c.command + " --trace " + t.path);
      // Each of the three commands is run with each of the three bad traces.
      const RunResult r = Qrmux(c.command + " --device " + device + " --trace " + t.path);
      EXPECT_EQ(r.exitCode, c.exitCode);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, t.path + ": Cannot open the trace file. (" + t.cause + ")\n");
    }
  }
  EXPECT_TRUE(FileText(Path("sample.MUX")) == record) << "the record was written to";
  EXPECT_TRUE(FileText(Path("other.MUX")) == record) << "the file that is no trace was written to";
  EXPECT_FALSE(fs::exists(Path("got.MUX")));
  // stored.img is absent, so no load reached the emulator from any of the nine runs.
  EXPECT_FALSE(fs::exists(Path("stored.img"))) << "the device was loaded";
}

// ---- check, diff and verify

// The sample with a network name in ASCII, which receivers show as it is: nothing to find.
std::unique_ptr<MuxConfig> CleanRecord() {
  auto cfg = SampleRecord();
  // An ASCII network name shows on receivers as written, so the clean record gives no warning
  // about it.
  StoreName(cfg->A.NetworkName, 10, 10, "Rede Sul");
  return cfg;
}

// The clean record with audio 1 of "Canal 2" moved onto the video PID of "Canal 1" (input 1 PID 101
// and input 3 PID 112 on one output PID), and "Canal 2" left without a name.
std::unique_ptr<MuxConfig> ClashingRecord() {
  auto cfg = CleanRecord();
  // Program 2's audio out becomes 201, the video and PCR out of program 1.
  cfg->A.Programs[1].Audio[0].PidOut = 201;
  StoreName(cfg->A.Services[1].ServiceName, 10, 10, "");
  return cfg;
}

TEST_F(QrmuxTest, CheckPrintsOneLinePerFindingAndExitsByTheWorstSeverity) {
  ASSERT_TRUE(SaveMuxFile(Path("clean.MUX"), *CleanRecord()));
  const RunResult clean = Qrmux("check " + Path("clean.MUX"));
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.out, "No problems found.\n");
  EXPECT_EQ(clean.err, "");

  ASSERT_TRUE(SaveMuxFile(Path("clash.MUX"), *ClashingRecord()));
  const RunResult clash = Qrmux("check " + Path("clash.MUX"));
  // One error, so exit 1. The finding names both inputs: program 1's 101 on input 1 and program
  // 2's 112 on input 3.
  EXPECT_EQ(clash.exitCode, 1);
  EXPECT_EQ(clash.out,
            "error pid-clash: PID 201 is video and PCR of program 1 \"Canal 1\" (input 1 PID 101) and audio 1 of "
            "program 2 \"\" (input 3 PID 112)\n"
            "warning empty-name: program 2 has no service name\n"
            "1 error, 1 warning.\n");
  EXPECT_EQ(clash.err, "");

  // Warnings alone pass.
  auto warned = SampleRecord();
  // Two programs named "Canal 1" warn name-twice, beside the sample's network-name warning. With
  // warnings only, check still exits 0.
  StoreName(warned->A.Services[1].ServiceName, 10, 10, "Canal 1");
  ASSERT_TRUE(SaveMuxFile(Path("warned.MUX"), *warned));
  const RunResult warning = Qrmux("check " + Path("warned.MUX"));
  EXPECT_EQ(warning.exitCode, 0);
  EXPECT_EQ(warning.out,
            "warning name-shown-otherwise: the network name \"Rede São\" shows on receivers as \"Rede S\u00aao\": "
            "the tables carry it in Windows-1252 without a DVB character table\n"
            "warning name-twice: program 1 \"Canal 1\" and program 2 \"Canal 1\" have the same name; the editors "
            "find programs by name\n"
            "0 errors, 2 warnings.\n");
}

// Names come from files of any origin: check and diff print their control characters escaped.
TEST_F(QrmuxTest, CheckAndDiffPrintControlCharactersOfNamesEscaped) {
  auto cfg = SampleRecord();
  // Both names are ESC [2J, which gives a name-twice finding that prints the name, and a diff of
  // each name against the sample.
  for (int k = 0; k < 2; ++k) StoreName(cfg->A.Services[k].ServiceName, 10, 10, "\x1b[2J");
  ASSERT_TRUE(SaveMuxFile(Path("escape.MUX"), *cfg));
  const RunResult check = Qrmux("check " + Path("escape.MUX"));
  EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("program 1 \"\\u001b[2J\" and program 2"), std::string::npos) << check.out;
  const RunResult diff = Qrmux("diff " + Path("sample.MUX") + " " + Path("escape.MUX"));
  EXPECT_EQ(diff.out.find('\x1b'), std::string::npos) << diff.out;
  EXPECT_NE(diff.out.find("-> \"\\u001b[2J\""), std::string::npos) << diff.out;
}

TEST_F(QrmuxTest, CheckJsonCarriesTheNumbersOfEachFinding) {
  ASSERT_TRUE(SaveMuxFile(Path("clash.MUX"), *ClashingRecord()));
  const RunResult r = Qrmux("check " + Path("clash.MUX") + " --json");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "");
  const auto document = nlohmann::json::parse(r.out);
  EXPECT_EQ(document["format"], "qr7710-config-check");
  EXPECT_EQ(document["version"], 1);
  const auto& findings = document["findings"];
  // The findings array holds exactly as many entries as the errors and warnings counts add up to.
  ASSERT_EQ(findings.size(), document["errors"].get<std::size_t>() + document["warnings"].get<std::size_t>());
  // Returns the first finding with the code. When there is none, it records a failure and returns
  // an empty document, so the checks that follow fail instead of throwing.
  const auto finding = [&findings](const std::string& code) {
    for (const auto& f : findings)
      if (f["code"] == code) return f;
    ADD_FAILURE() << "no " << code;
    return nlohmann::json{};
  };
  const auto clash = finding("pid-clash");
  EXPECT_EQ(clash["severity"], "error");
  EXPECT_EQ(clash["pid"], 201);
  // The first program in the clash is program 1 "Canal 1". ghost_entries must be an array even
  // when no ghost is involved.
  EXPECT_EQ(clash["programs"][0], (nlohmann::json{{"number", 1}, {"name", "Canal 1"}}));
  EXPECT_TRUE(clash["ghost_entries"].is_array());
  const auto unnamed = finding("empty-name");
  EXPECT_EQ(unnamed["severity"], "warning");
  EXPECT_EQ(unnamed["message"], "program 2 has no service name");
  // The camelCase spellings must be absent, so the keys cannot be present under both spellings.
  EXPECT_FALSE(unnamed.contains("ghostEntries") || unnamed.contains("serviceId")) << "keys are snake_case";

  ASSERT_TRUE(SaveMuxFile(Path("clean.MUX"), *CleanRecord()));
  const RunResult clean = Qrmux("check " + Path("clean.MUX") + " --json");
  EXPECT_EQ(clean.exitCode, 0);
  // A clean record's document is compared whole: no findings and both counts 0.
  EXPECT_EQ(nlohmann::json::parse(clean.out),
            (nlohmann::json{{"format", "qr7710-config-check"}, {"version", 1}, {"errors", 0}, {"warnings", 0},
                            {"findings", nlohmann::json::array()}}));
}

TEST_F(QrmuxTest, DiffPrintsEachDifferenceOfMeaning) {
  const RunResult same = Qrmux("diff " + Path("sample.MUX") + " " + Path("sample.MUX"));
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(same.out, "No differences.\n");
  EXPECT_EQ(same.err, "");

  auto changed = SampleRecord();
  // Program 2's audio out goes 212 → 213. The ghost's change is reported as one entry removed and
  // one added, which makes 3 differences in all.
  changed->A.Programs[1].Audio[0].PidOut = 213;
  changed->B.GhostTable.PidOut[0] = 401;
  ASSERT_TRUE(SaveMuxFile(Path("changed.MUX"), *changed));
  const RunResult differ = Qrmux("diff " + Path("sample.MUX") + " " + Path("changed.MUX"));
  EXPECT_EQ(differ.exitCode, 1);
  EXPECT_EQ(differ.out,
            "program 2 \"Canal 2\": audio 1 PID out 212 -> 213\n"
            "ghost input 2 PID 300 -> 400: only in A\n"
            "ghost input 2 PID 300 -> 401: only in B\n"
            "3 differences.\n");
  EXPECT_EQ(differ.err, "");

  const RunResult json = Qrmux("diff " + Path("sample.MUX") + " " + Path("changed.MUX") + " --json");
  EXPECT_EQ(json.exitCode, 1);
  const auto document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["format"], "qr7710-config-diff");
  EXPECT_EQ(document["version"], 1);
  const auto& differences = document["differences"];
  ASSERT_EQ(differences.size(), 3u) << json.out;
  EXPECT_EQ(differences[0]["kind"], "program-field");
  EXPECT_EQ(differences[0]["program_a"], (nlohmann::json{{"number", 2}, {"name", "Canal 2"}}));
  EXPECT_EQ(differences[0]["field"], "audio 1 PID out");
  EXPECT_EQ(differences[0]["a"], 212);
  EXPECT_EQ(differences[0]["b"], 213);
  // The third entry is the ghost seen only in B, with its new PID out 401.
  EXPECT_EQ(differences[2]["kind"], "ghost-only-in-b");
  EXPECT_EQ(differences[2]["ghost"]["pid_out"], 401);
}

// Values in diff --json are typed: names as decoded text, switches as true/false, a PID that is
// not set as null, stream types by name.
TEST_F(QrmuxTest, DiffJsonValuesAreTyped) {
  auto changed = SampleRecord();
  StoreName(changed->A.NetworkName, 10, 10, "Rede Sul");
  changed->A.Programs[0].PcrAdjust = 0;
  changed->A.Programs[0].Audio[0].PidOut = kNoPid;
  changed->A.Programs[0].VideoType = 1;
  ASSERT_TRUE(SaveMuxFile(Path("changed.MUX"), *changed));
  const auto differences =
      nlohmann::json::parse(Qrmux("diff " + Path("sample.MUX") + " " + Path("changed.MUX") + " --json").out)["differences"];
  // Each difference is stored as a two-element array [a, b] under its field name.
  std::map<std::string, nlohmann::json> values;  // field: [a, b]
  for (const auto& d : differences) values[d["field"]] = {d["a"], d["b"]};
  EXPECT_EQ(values["network name"], (nlohmann::json{"Rede São", "Rede Sul"}));
  // PCR adjust 1 → 0 must come out as true → false, and kNoPid as null; both video types come out
  // as strings.
  EXPECT_EQ(values["PCR adjust"], (nlohmann::json{true, false}));
  EXPECT_EQ(values["audio 1 PID out"], (nlohmann::json{202, nullptr}));
  EXPECT_TRUE(values["video type"][0].is_string() && values["video type"][1].is_string()) << values["video type"];
}

// 2 is "no answer", so that 1 keeps meaning "errors found" or "they differ".
TEST_F(QrmuxTest, CheckAndDiffExitTwoWhenTheyCannotAnswer) {
  std::ofstream(Path("short.MUX")) << "short";
  // Wrong argument counts, corrupt or absent records, and a device that is not there all exit 2
  // for check, diff and verify. The same missing device makes send exit 1.
  const Refusal cases[] = {
      {"check", "qrmux check: give one MUXFILE\nusage: qrmux check MUXFILE [--json]\n"},
      {"diff " + Path("sample.MUX"), "qrmux diff: give two MUXFILEs\nusage: qrmux diff A.MUX B.MUX [--json]\n"},
      {"verify " + Path("sample.MUX"),
       "qrmux verify: give either --port N or --device PATH\n"
       "usage: qrmux verify MUXFILE (--port N | --device PATH) [--trace FILE]\n"},
      {"check " + Path("short.MUX"), Path("short.MUX") + ": File corrupted!\n"},
      {"check " + Path("absent.MUX"), Path("absent.MUX") + ": Cannot open input file. (No such file or directory)\n"},
      {"diff " + Path("sample.MUX") + " " + Path("short.MUX"), Path("short.MUX") + ": File corrupted!\n"},
      {"verify " + Path("short.MUX") + " --device " + Path("COM9"), Path("short.MUX") + ": File corrupted!\n"},
      {"verify " + Path("sample.MUX") + " --device " + Path("nothing-here"),
       Path("nothing-here") + " n\u00e3o disponivel\n" + Path("nothing-here") +
           ": No such file or directory\nqrmux ports lists the serial devices present.\n"},
  };
  ExpectRefusals(cases, 2);
}

// (About 6 s: a send and several reads back across the emulated link, each with its one-second pause.)
TEST_F(QrmuxTest, VerifyComparesTheFileWithWhatTheDeviceHolds) {
  const std::string device = Path("COM4");
  EmulatorProcess emulator(device);
  // The sample is loaded first, so the first verify compares the file with an identical device.
  ASSERT_EQ(Qrmux("send " + Path("sample.MUX") + " --device " + device).exitCode, 0);
  const RunResult same = Qrmux("verify " + Path("sample.MUX") + " --device " + device);
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "The device holds this configuration.\n");
  EXPECT_EQ(same.err, "");

  // One PID changed on the device: the file is A, the device B.
  auto changed = SampleRecord();
  changed->A.Programs[0].Audio[0].PidOut = 203;
  ASSERT_TRUE(SaveMuxFile(Path("changed.MUX"), *changed));
  // The changed record is now what the device holds. Verifying the sample file shows 202 → 203,
  // with A being the file and B the device.
  ASSERT_EQ(Qrmux("send " + Path("changed.MUX") + " --device " + device).exitCode, 0);
  const RunResult differ = Qrmux("verify " + Path("sample.MUX") + " --device " + device);
  EXPECT_EQ(differ.exitCode, 1);
  EXPECT_EQ(differ.out,
            "program 1 \"Canal 1\": audio 1 PID out 202 -> 203\n1 difference (A: the file, B: the device).\n");
  EXPECT_EQ(differ.err, "");
}

// A device that plays nothing back gives no answer: exit 2, not the 1 of "it holds another one".
TEST_F(QrmuxTest, VerifyOfADeviceThatPlaysNothingBackExitsTwo) {
  const std::string device = Path("COM8");
  EmulatorProcess emulator(device, {"--fault", "silent"});
  // A silent device makes verify exit 2 with the same two lines get prints, and nothing on stdout.
  const RunResult r = Qrmux("verify " + Path("sample.MUX") + " --device " + device);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Mux memory is empty!\nError 3: nothing read back from the device within the time-out\n");
}

// A line that damages the play-back gives no record and no false difference: get writes nothing and
// verify cannot answer, both with the transfer's code.
TEST_F(QrmuxTest, ADamagingLineGivesNoRecordAndNoDifference) {
  const std::string device = Path("COM8");
  EmulatorProcess emulator(device, {"--fault", "corrupt"});
  // The corrupting emulator also fails send, whose own compare of the play-back sees the damage.
  ASSERT_EQ(Qrmux("send " + Path("sample.MUX") + " --device " + device).exitCode, 1) << "Send's compare sees it too";
  const std::string damaged = "Error 12: the play-back came damaged: its cycles differ or a table fails its CRC\n";
  const RunResult got = Qrmux("get -o " + Path("got.MUX") + " --device " + device);
  // get fails with 1 and writes no file, while verify gives no answer with 2; both print the same
  // error 12 line.
  EXPECT_EQ(got.exitCode, 1);
  EXPECT_EQ(got.err, damaged);
  EXPECT_FALSE(fs::exists(Path("got.MUX")));
  const RunResult verified = Qrmux("verify " + Path("sample.MUX") + " --device " + device);
  EXPECT_EQ(verified.exitCode, 2);
  EXPECT_EQ(verified.out, "");
  EXPECT_EQ(verified.err, damaged);
}

// The port's message as the window shows it, then the cause from the system.
TEST_F(QrmuxTest, SendToAMissingDeviceSaysSoAtOnce) {
  // send to a missing path exits 1, where verify to the same path exits 2.
  const RunResult r = Qrmux("send " + Path("sample.MUX") + " --device " + Path("nothing-here"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Path("nothing-here") + " não disponivel\n" + Path("nothing-here") +
                       ": No such file or directory\nqrmux ports lists the serial devices present.\n");
}

TEST_F(QrmuxTest, GetFromAFileThatIsNoPortSaysWhy) {
  ASSERT_TRUE(SaveMuxFile(Path("kept.MUX"), *SampleRecord()));
  // A regular file passed as a device is refused by its type: "not a terminal". The -o file is not
  // created.
  const RunResult r = Qrmux("get -o " + Path("out.MUX") + " --device " + Path("kept.MUX"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Path("kept.MUX") + " não disponivel\n" + Path("kept.MUX") +
                       ": not a terminal\nqrmux ports lists the serial devices present.\n");
  EXPECT_FALSE(fs::exists(Path("out.MUX")));
}

// qrmux copied into a folder of its own keeps its Config folder beside it, so ports and map work on
// the test's links; the devices are a fake device folder.
class QrmuxPortsTest : public QrmuxTest {
 protected:
  void SetUp() override {
    QrmuxTest::SetUp();
    // The copy's Config folder sits beside it inside the test folder, so map and ports change only
    // this test's links.
    fs::create_directories(dir_ / "bin");
    fs::copy_file(QRMUX_PATH, dir_ / "bin" / "qrmux");
  }
  RunResult Run(const std::string& arguments) const { return Qrmux(arguments, "", Path("bin/qrmux")); }

  const fs::path configDir = dir_ / "bin" / "Config";
  // The fake device tree under dev is what ports --dev-root reads.
  const FakeDevices dev{dir_ / "dev"};
};

// A port without a device: the port's message, then which device was tried and where to go next.
TEST_F(QrmuxPortsTest, AnUnmappedPortSaysHowToGiveItADevice) {
  fs::create_directories(configDir);
  // COM4 is a link to a path that does not exist. --port 4 resolves through it, and the message
  // names the link, not the port.
  fs::create_symlink(Path("no-adapter"), configDir / "COM4");
  const RunResult r = Run("send " + Path("sample.MUX") + " --port 4");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "COM4 não disponivel\n" + (configDir / "COM4").string() +
                       ": No such file or directory\nqrmux ports lists the serial devices present; qrmux map COM4 "
                       "DEVICE gives the port one, or --device PATH names a device directly.\n");
}

TEST_F(QrmuxPortsTest, PortsListsByIdNamesFirstThenTheMappings) {
  const std::string byId = dev.ById(FakeDevices::kFtdiName).string();
  // Mapping COM2 makes Config/COM2 a link whose target is the by-id path exactly as given.
  const RunResult mapped = Run("map COM2 " + byId);
  EXPECT_EQ(mapped.exitCode, 0) << mapped.err;
  EXPECT_EQ(mapped.out, "COM2 -> " + byId + "\n");
  EXPECT_EQ(fs::read_symlink(configDir / "COM2"), byId);
  // The port name is given as com4, and --allow-missing maps a device path that does not exist.
  EXPECT_EQ(Run("map com4 " + Path("dev/ttyUSB9") + " --allow-missing").exitCode, 0);

  const RunResult r = Run("ports --dev-root " + Path("dev"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  // By-id names come first, each with its target, and then the devices in number order within
  // their kind. So ttyUSB10 follows ttyUSB2. Mappings follow with COM in capitals and a missing
  // target marked.
  EXPECT_EQ(r.out, "Serial devices:\n"
                   "  " + dev.ById(FakeDevices::kArduinoName).string() + " -> " + Path("dev/ttyACM0") + "\n"
                   "  " + byId + " -> " + Path("dev/ttyUSB0") + "\n"
                   "  " + Path("dev/ttyUSB0") + "\n"
                   "  " + Path("dev/ttyUSB2") + "\n"
                   "  " + Path("dev/ttyUSB10") + "\n"
                   "  " + Path("dev/ttyACM0") + "\n"
                   "COM ports mapped in " + configDir.string() + ":\n"
                   "  COM2 -> " + byId + "\n"
                   "  COM4 -> " + Path("dev/ttyUSB9") + " (missing)\n");

  const RunResult empty = Run("ports --dev-root " + Path("nothing"));
  // A device root that does not exist lists "none" under the serial devices.
  EXPECT_EQ(empty.out.substr(0, empty.out.find("COM ports")), "Serial devices:\n  none\n");
}

TEST_F(QrmuxPortsTest, MapRefusesWhatItMustNotTouch) {
  fs::create_directories(configDir);
  // COM5 is a regular file. Neither mapping over it nor removing it may replace or delete it.
  WriteBytes(configDir / "COM5", std::vector<uint8_t>{1, 2});
  struct Case {
    std::string arguments;
    int exitCode;
    std::string out;
    std::string err;  // the start of stderr
  };
  const std::string usb0 = Path("dev/ttyUSB0");
  // The cases run in order. Removing an unmapped COM3, mapping it twice (the second map replaces
  // the first), then removing it again each give their own message.
  const Case cases[] = {
      {"map COM3 " + Path("dev/ttyUSB9"), 1, "", Path("dev/ttyUSB9") + " does not exist (--allow-missing maps it all the same)\n"},
      {"map COM5 " + usb0, 1, "", (configDir / "COM5").string() + " is not a link; it is left as it is\n"},
      {"map COM5 --remove", 1, "", (configDir / "COM5").string() + " is not a link; it is left as it is\n"},
      {"map COM3 --remove", 0, "COM3 is not mapped\n", ""},
      {"map COM3 " + usb0, 0, "COM3 -> " + usb0 + "\n", ""},
      {"map COM3 " + Path("dev/ttyACM0"), 0, "COM3 -> " + Path("dev/ttyACM0") + "\n", ""},
      {"map COM3 --remove", 0, "COM3 is no longer mapped\n", ""},
      {"map COM0 " + usb0, 2, "", "qrmux map: the port is COM1 to COM9\n"},
      {"map COM10 " + usb0, 2, "", "qrmux map: the port is COM1 to COM9\n"},
      {"map COM3", 2, "", "qrmux map: give COMn and DEVICE\n"},
      {"map COM3 " + usb0 + " --remove", 2, "", "qrmux map: give COMn alone with --remove\n"},
      {"map", 2, "", "qrmux map: give COMn and DEVICE\n"},
      {"ports extra", 2, "", "qrmux ports: takes no argument\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = Run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
  // COM5 keeps its two bytes. symlink_status sees COM3 even as a dangling link, so its absence
  // shows the link itself is gone.
  EXPECT_EQ(ReadBytes(configDir / "COM5"), (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(configDir / "COM3")));
}

// On a terminal (script(1) gives qrmux one) the preview shows how much of the captures it has read
// and wipes that line before the summary.
TEST_F(QrmuxTest, PreviewShowsItsProgressOnATerminal) {
  WritePlainCapture(Path("in1.ts"), {101, 102, 500}, 3000);
  WritePlainCapture(Path("in2.ts"), {300}, 300);
  WritePlainCapture(Path("in3.ts"), {111, 112}, 3000);
  const std::string preview = std::string(QRMUX_PATH) + " preview " + Path("sample.MUX") + " -o " + Path("out.ts") +
                              " --input 1=" + Path("in1.ts") + " --input 2=" + Path("in2.ts") + " --input 3=" +
                              Path("in3.ts") + " --input-rate 1=2000000 --input-rate 2=100000 --input-rate 3=2000000";
  // script -qec runs the preview on a pseudo-terminal, quietly, and returns its exit code, with
  // the record file /dev/null. Everything the terminal showed comes out on script's standard
  // output.
  const RunResult onTerminal = Qrmux("-qec '" + preview + "' /dev/null", "", "script");
  ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.out << onTerminal.err;
  const std::string& screen = onTerminal.out;
  const std::size_t shown = screen.find("\rqrmux preview: captures read: ");
  const std::size_t summary = screen.find("\rWrote ");  // the summary after the wiped line
  ASSERT_NE(shown, std::string::npos) << screen;
  ASSERT_NE(summary, std::string::npos) << screen;
  EXPECT_LT(shown, summary);
  // The progress line ends each update with " %" and a carriage return.
  EXPECT_NE(screen.find(" %\r", shown), std::string::npos) << screen;
  // Only spaces stand between the carriage return before the summary and the summary's own, so the
  // progress line was overwritten with blanks.
  EXPECT_EQ(screen.find_first_not_of(' ', screen.rfind('\r', summary - 1) + 1), summary) << "the line is wiped";
}

// Every input the configuration uses must be given and readable, else nothing is written (exit 2);
// a preview that fits is exit 0, one that overflows exit 1 with the overflow in its first line.
TEST_F(QrmuxTest, PreviewNeedsEveryUsedInputAndExitsByWhatWasDropped) {
  WritePlainCapture(Path("in1.ts"), {101, 102, 500}, 3000);
  WritePlainCapture(Path("in2.ts"), {300}, 300);
  WritePlainCapture(Path("in3.ts"), {111, 112}, 3000);
  const std::string muxAndOutput = "preview " + Path("sample.MUX") + " -o " + Path("out.ts");
  const std::string rates = " --input-rate 1=2000000 --input-rate 2=100000 --input-rate 3=2000000";

  // With inputs 2 and 3 missing, both are reported in one run, each with what it carries: a ghost
  // PID or a program.
  const RunResult missing = Qrmux(muxAndOutput + " --input 1=" + Path("in1.ts") + rates);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("input 2 is not given (--input 2=FILE.ts); it carries its ghost PIDs."), std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("input 3 is not given (--input 3=FILE.ts); it carries \"Canal 2\"."), std::string::npos)
      << missing.err;
  const std::string allInputs =
      " --input 1=" + Path("in1.ts") + " --input 2=" + Path("in2.ts") + " --input 3=" + Path("in3.ts");
  // An input that is given but absent is refused with exit 2 before out.ts is written.
  const RunResult absent = Qrmux(muxAndOutput + " --input 1=" + Path("in1.ts") + " --input 2=" + Path("nothing.ts") +
                                 " --input 3=" + Path("in3.ts") + rates);
  EXPECT_EQ(absent.exitCode, 2);
  EXPECT_NE(absent.err.find("input 2: No such file or directory"), std::string::npos) << absent.err;
  EXPECT_FALSE(fs::exists(Path("out.ts")));

  const RunResult fits = Qrmux(muxAndOutput + allInputs + rates);
  ASSERT_EQ(fits.exitCode, 0) << fits.err;
  EXPECT_EQ(fits.err, "") << "no progress where standard error is no terminal";
  EXPECT_NE(fits.out.find("a preview"), std::string::npos) << fits.out;
  EXPECT_NE(fits.out.find("Program \"Canal 1\" (service 100, input 1): 256 "), std::string::npos) << fits.out;
  EXPECT_NE(fits.out.find("Ghost PID 400 (input 2): "), std::string::npos) << fits.out;
  const std::size_t size = ReadBytes(Path("out.ts")).size();
  // A preview that fits writes whole 188-byte packets and no partial one.
  EXPECT_TRUE(size > 0 && size % kPacketSize == 0) << size;

  // Input 1 at 200000000 bit/s is far above the mux's 38000000, so packets are dropped. That gives
  // exit 1, a non-empty "dropped" list in JSON, and a first text line that starts with "Overflow:
  // ".
  const RunResult overflows = Qrmux(muxAndOutput + allInputs + " --input-rate 1=200000000 --input-rate 2=100000 "
                                                               "--input-rate 3=2000000 --json");
  EXPECT_EQ(overflows.exitCode, 1) << overflows.err;
  EXPECT_NE(overflows.out.find("\"dropped\": [\n    {"), std::string::npos) << overflows.out;
  const RunResult overflowText = Qrmux(muxAndOutput + allInputs + " --input-rate 1=200000000 --input-rate 2=100000 "
                                                                  "--input-rate 3=2000000");
  EXPECT_EQ(overflowText.exitCode, 1);
  EXPECT_EQ(overflowText.out.rfind("Overflow: ", 0), 0u) << overflowText.out;
}

// Every member name of a JSON document, at any depth.
void CollectPreviewJsonKeys(const nlohmann::json& value, std::set<std::string>& keys) {
  // Walks objects and arrays depth first and collects every member name; scalar values add
  // nothing.
  if (value.is_object())
    for (const auto& [key, member] : value.items()) {
      keys.insert(key);
      CollectPreviewJsonKeys(member, keys);
    }
  if (value.is_array())
    for (const nlohmann::json& element : value) CollectPreviewJsonKeys(element, keys);
}

// The preview's document is spelled as scan's, onair's, check's and diff's are: snake_case members,
// with its format and version.
TEST_F(QrmuxTest, PreviewJsonSpellsItsMembersAsTheOtherDocumentsDo) {
  WritePlainCapture(Path("in1.ts"), {101, 102, 500}, 3000);
  WritePlainCapture(Path("in2.ts"), {300}, 300);
  WritePlainCapture(Path("in3.ts"), {111, 112}, 3000);
  const RunResult r = Qrmux("preview " + Path("sample.MUX") + " -o " + Path("out.ts") + " --input 1=" +
                            Path("in1.ts") + " --input 2=" + Path("in2.ts") + " --input 3=" + Path("in3.ts") +
                            " --input-rate 1=2000000 --input-rate 2=100000 --input-rate 3=2000000 --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json document = nlohmann::json::parse(r.out);
  EXPECT_EQ(document.value("format", ""), "qr7710-config-preview");
  EXPECT_EQ(document.value("version", 0), 2);
  std::set<std::string> keys;
  CollectPreviewJsonKeys(document, keys);
  // Only lowercase letters and underscores pass, so a digit in a key would fail as well as a
  // capital.
  for (const std::string& key : keys)
    EXPECT_TRUE(std::all_of(key.begin(), key.end(),
                            [](char c) { return std::islower(static_cast<unsigned char>(c)) || c == '_'; }))
        << key;
  // Present keys are required as well, so a document that dropped them would not pass on spelling
  // alone.
  for (const char* key : {"bit_rate", "service_id", "payload_bit_rate", "tables_share", "skipped_input_bytes"})
    EXPECT_TRUE(keys.count(key)) << key;
}

// A program whose PMT is taken from its input but not found there leaves the stream written and
// fails (exit 1) with a message naming it; a capture that gives nothing to send writes nothing.
TEST_F(QrmuxTest, PreviewFailsOnAProgramWithoutItsPmtAndRefusesACaptureOfNothing) {
  auto cfg = SampleRecord();
  // Program 1's PMT must now come from input 1 at PID 256. The capture carries only PIDs 101, 102
  // and 500, so none is found.
  cfg->A.Programs[0].GeneratePmt = 0;
  ASSERT_TRUE(SaveMuxFile(Path("passed.MUX"), *cfg));
  WritePlainCapture(Path("in1.ts"), {101, 102, 500}, 3000);
  WritePlainCapture(Path("in2.ts"), {300}, 300);
  WritePlainCapture(Path("in3.ts"), {111, 112}, 3000);
  const std::string inputs = " --input 1=" + Path("in1.ts") + " --input 2=" + Path("in2.ts") + " --input 3=" +
                             Path("in3.ts") + " --input-rate 1=2000000 --input-rate 2=100000 --input-rate 3=2000000";

  const RunResult noPmt = Qrmux("preview " + Path("passed.MUX") + " -o " + Path("out.ts") + inputs);
  EXPECT_EQ(noPmt.exitCode, 1);
  EXPECT_EQ(noPmt.err,
            "qrmux preview: program \"Canal 1\" (service 100) has no PMT: none found on input 1 at PID 256.\n");
  // That failure still leaves the written stream in place; only the exit code and message say the
  // PMT was missing.
  EXPECT_GT(ReadBytes(Path("out.ts")).size(), 0u);

  // 0x1FFF is the transport stream's null PID. A capture of nothing but null packets gives exit 2
  // and no file, and the message names the file by its base name.
  WritePlainCapture(Path("in2.ts"), {0x1FFF}, 300);  // null packets only
  const RunResult nulls = Qrmux("preview " + Path("sample.MUX") + " -o " + Path("nulls.ts") + inputs);
  EXPECT_EQ(nulls.exitCode, 2);
  EXPECT_EQ(nulls.err, "qrmux preview: input 2: the 300 packets of in2.ts are all null packets; nothing written.\n");
  EXPECT_EQ(nulls.out, "");
  EXPECT_FALSE(fs::exists(Path("nulls.ts")));
}

}  // namespace
