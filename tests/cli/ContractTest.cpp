// The contract every qrmux command obeys with its files (docs/command-contract.md), run over every
// command from one table, so that a command added later without a row fails here first.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "QrmuxRun.h"

namespace {

namespace fs = std::filesystem;

// One command as a script would run it with success. In `arguments`, {MUX} is the sample record,
// {IMG} its image, {JSON} its JSON document, {TS} a capture of input 1, {DEV} an emulator, and {OUT}
// (when the command writes a file) the file it writes: -o OUT, or the option `outputOption` names.
struct CommandRow {
  std::string name;
  std::string arguments;
  bool printsOnSuccess;  // what it prints on standard output is its result
  std::string input;     // the placeholder of the input the same-file rule is tried on ("" for none)
};

const CommandRow kCommands[] = {
    {"image", "image {MUX} -o {OUT}", false, "{MUX}"},
    {"tables", "tables {MUX} -o {OUT}", false, "{MUX}"},
    {"parse", "parse {IMG} -o {OUT}", false, "{IMG}"},
    {"show", "show {MUX}", true, ""},
    {"import", "import {JSON} -o {OUT}", false, "{JSON}"},
    {"pacing", "pacing 38000000", true, ""},
    {"send", "send {MUX} --device {DEV} --trace {OUT}", true, "{MUX}"},
    {"get", "get --device {DEV} -o {OUT}", true, ""},
    {"check", "check {MUX} --json", true, ""},
    {"diff", "diff {MUX} {MUX}", true, ""},
    {"verify", "verify {MUX} --device {DEV} --trace {OUT}", true, "{MUX}"},
    {"ports", "ports", true, ""},
    {"map", "map COM7 /dev/null", true, ""},
    {"preview", "preview {MUX} --input 1={TS} --input 2={TS2} --input 3={TS3} --input-rate 1=2000000 "
                "--input-rate 2=100000 --input-rate 3=2000000 -o {OUT}",
     true, "{TS}"},
    {"onair", "onair {MUX} {TS}", true, ""},
    {"scan", "scan --input 1={TS} --input 2={TS2} --input-rate 2=100000", true, ""},
    {"emulate", "emulate --unpaced --store {OUT}", true, ""},
};

std::string Replaced(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values)
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  return text;
}

// qrmux copied into a folder of the test's own, so `map` changes only the test's Config folder.
class QrmuxContract : public QrmuxTest {
 protected:
  void SetUp() override {
    QrmuxTest::SetUp();
    fs::create_directories(dir_ / "bin");
    fs::copy_file(QRMUX_PATH, dir_ / "bin" / "qrmux");
    ASSERT_EQ(Run("image {MUX} -o {IMG}").exitCode, 0);
    std::ofstream(Path("sample.json")) << Run("show {MUX} --json").out;
    WritePlainCapture(Path("in1.ts"), {101, 102, 500}, 3000);
    WritePlainCapture(Path("in2.ts"), {300}, 300);
    WritePlainCapture(Path("in3.ts"), {111, 112}, 3000);
  }

  std::string Expand(const std::string& text, const std::string& output) const {
    return Replaced(text, {{"{MUX}", Path("sample.MUX")}, {"{IMG}", Path("sample.img")},
                           {"{JSON}", Path("sample.json")}, {"{TS}", Path("in1.ts")}, {"{TS2}", Path("in2.ts")},
                           {"{TS3}", Path("in3.ts")}, {"{DEV}", Path("COM5")}, {"{OUT}", output}});
  }
  RunResult Run(const std::string& arguments, const std::string& output = "", const std::string& limits = "") const {
    return Qrmux(Expand(arguments, output), limits, Path("bin/qrmux"));
  }
  // Every file in the test's folder with its bytes (the copy of qrmux and its Config aside).
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename() != "bin" && !entry.is_symlink()) files[entry.path().filename()] = FileText(entry.path());
    return files;
  }
};

bool Writes(const CommandRow& row) { return row.arguments.find("{OUT}") != std::string::npos; }

// The commands `qrmux --help` lists.
std::set<std::string> ListedCommands() {
  std::set<std::string> names;
  std::istringstream lines(Qrmux("--help").out);
  bool inList = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "commands:") inList = true;
    else if (inList && line.empty()) break;
    else if (inList) names.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST_F(QrmuxContract, EveryCommandHasARow) {
  std::set<std::string> rows;
  for (const CommandRow& row : kCommands) rows.insert(row.name);
  EXPECT_EQ(ListedCommands(), rows);
}

// An output path that reaches one of the command's inputs, by its name, through a link, or as the file
// standard input is redirected from (whichever name reads standard input), is refused before anything
// is read or written, and every file stays byte for byte.
TEST_F(QrmuxContract, AnOutputThatIsAnInputIsRefusedAndEveryFileKept) {
  EmulatorProcess emulator(Path("COM5"));
  fs::create_symlink(Path("sample.MUX"), Path("link-to-sample"));
  std::vector<CommandRow> rows(std::begin(kCommands), std::end(kCommands));
  rows.push_back({"scan", "scan --input 1={TS} --propose -o {OUT}", true, "{TS}"});
  for (const CommandRow& row : rows) {
    if (row.input.empty()) continue;
    const std::string input = Expand(row.input, "");
    const struct {
      std::string arguments, output, named;
    } cases[] = {
        {row.arguments, input, input},
        {row.arguments, Path("link-to-sample"), input},
        {Replaced(row.arguments, {{row.input, "-"}}) + " < " + input, input, "<stdin>"},
        {Replaced(row.arguments, {{row.input, "/dev/stdin"}}) + " < " + input, input, "<stdin>"},
    };
    for (const auto& c : cases) {
      if (c.output != input && row.input != "{MUX}") continue;
      SCOPED_TRACE(row.name + " writing " + c.output + " over " + c.arguments);
      const auto before = Files();
      const RunResult r = Run(c.arguments, c.output);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_NE(r.err.find(" is the input " + c.named + ": give another file to write\nusage: qrmux " + row.name),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(Files() == before) << "a file changed";
    }
  }
}

// An input that is missing or cannot be read gives no answer: exit 2 for every command, as a usage
// error does, with the file and the cause on standard error and nothing written.
TEST_F(QrmuxContract, AnUnreadableInputExitsTwo) {
  fs::create_directory(Path("folder"));
  for (const CommandRow& row : kCommands) {
    for (const std::string& unreadable : {Path("absent"), Path("folder")}) {
      const std::string arguments = Replaced(row.arguments, {{"{MUX}", unreadable}, {"{IMG}", unreadable},
                                                             {"{JSON}", unreadable}, {"{TS}", unreadable}});
      if (arguments == row.arguments) continue;  // the command reads no file
      SCOPED_TRACE(arguments);
      const RunResult r = Run(arguments, Path("written"));
      EXPECT_EQ(r.exitCode, 2) << r.err;
      EXPECT_NE(r.err.find(unreadable), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(fs::exists(Path("written")));
    }
  }
}

// Two outputs of one command that name one file: the second would replace the first.
TEST_F(QrmuxContract, TwoOutputsInOneFileAreRefused) {
  const struct {
    std::string arguments;
    std::string err;
  } cases[] = {
      {"get --device {DEV} -o {OUT} --trace {OUT}", "qrmux get: --trace {OUT} and -o {OUT} name one file"},
      {"emulate --store {OUT} --link {OUT}", "qrmux emulate: --link {OUT} and --store {OUT} name one file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = Run(c.arguments, Path("one"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.substr(0, Expand(c.err, Path("one")).size()), Expand(c.err, Path("one")));
    EXPECT_FALSE(fs::exists(Path("one")));
  }
}

// What a command prints is its result: standard output that is full or closed fails the command with
// a message, whatever the command, help and version included. (About 10 s: send, get and verify
// cross the emulated link twice each, with the transfer's one-second pauses.)
TEST_F(QrmuxContract, StandardOutputThatTakesNothingFailsTheCommand) {
  EmulatorProcess emulator(Path("COM5"));
  ASSERT_EQ(Run("send {MUX} --device {DEV}").exitCode, 0);  // so that get and verify have something to read
  std::vector<std::string> lines{"--help", "--version", "help show", "show --help"};
  for (const CommandRow& row : kCommands) {
    if (row.printsOnSuccess) lines.push_back(Expand(row.arguments, Path("written")));
    if (Writes(row) && row.arguments.find("-o {OUT}") != std::string::npos) lines.push_back(Expand(row.arguments, "-"));
  }
  lines.push_back(Expand("show {MUX} --json", ""));
  for (const std::string& line : lines) {
    for (const char* stdoutIs : {">/dev/full", ">&-"}) {
      SCOPED_TRACE(line + " " + stdoutIs);
      fs::remove(Path("written"));
      // The runner's own redirection of standard output comes last, so qrmux runs in a shell of its own.
      const RunResult r =
          Qrmux("", "", "sh -c '" + Path("bin/qrmux") + " " + line + " " + stdoutIs + "; echo exit=$? >&2'");
      EXPECT_NE(r.err.find("qrmux: standard output does not take what is written to it.\n"), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("exit=1"), std::string::npos) << r.err;
    }
  }
}

// -o - is standard output for every command that writes a file, and so is -o /dev/stdout in a pipe;
// the command's report then goes to standard error, so the stream stays whole. (About 10 s: each such
// command runs three times, get among them across the emulated link with its one-second pause.)
TEST_F(QrmuxContract, DashAndDevStdoutWriteTheSameBytesAsAFile) {
  EmulatorProcess emulator(Path("COM5"));
  ASSERT_EQ(Run("send {MUX} --device {DEV}").exitCode, 0);
  for (const CommandRow& row : kCommands) {
    if (row.arguments.find("-o {OUT}") == std::string::npos) continue;
    SCOPED_TRACE(row.name);
    const RunResult toFile = Run(row.arguments, Path("file.out"));
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const std::string bytes = FileText(Path("file.out"));
    ASSERT_FALSE(bytes.empty());
    const RunResult toDash = Run(row.arguments, "-");
    EXPECT_EQ(toDash.exitCode, 0) << toDash.err;
    EXPECT_TRUE(toDash.out == bytes) << "-o - differs from the file";
    EXPECT_EQ(toDash.err, toFile.err + Replaced(toFile.out, {{Path("file.out"), "<stdout>"}}))
        << "the report moves to standard error";

    const std::string piped = Expand(row.arguments, "/dev/stdout");
    const RunResult throughPipe = Qrmux("", "", "sh -c '" + Path("bin/qrmux") + " " + piped + " 2>/dev/null | cat'");
    EXPECT_TRUE(throughPipe.out == bytes) << "-o /dev/stdout into a pipe";
  }
}

// A run ended by SIGINT, SIGTERM or SIGHUP while it writes leaves no temporary file and the previous
// output as it was. The preview writes longest: its temporary file is caught while it exists.
TEST_F(QrmuxContract, AnInterruptedWriteLeavesNothingBehind) {
  WritePlainCapture(Path("big.ts"), {101, 102, 500}, 200000);
  const std::string target = Path("out.ts");
  WriteBytes(target, std::vector<uint8_t>{1, 2, 3});
  const std::string arguments = Expand(
      "preview {MUX} --input 1=" + Path("big.ts") +
          " --input 2={TS2} --input 3={TS3} --input-rate 1=20000000 --input-rate 2=100000 --input-rate 3=2000000 -o {OUT}",
      target);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    if (child == 0) {
      const std::string command = Path("bin/qrmux") + " " + arguments + " >/dev/null 2>&1";
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    bool caught = false;
    for (int i = 0; i < 20000 && !caught; ++i) {
      for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().find(".saving-") != std::string::npos) caught = true;
      if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(caught) << "the preview ended before its temporary file was seen";
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ended by another way: " << status;
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{1, 2, 3}));
  }
}

}  // namespace
