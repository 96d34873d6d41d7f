// The proposal's part of `qrmux scan`: which option sets are usage errors, and the draft written
// from a scan (and a base read with --into) as the scan command hands them on; the draft is read
// back through `qrmux import` and compared with `qrmux diff`.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "ProposalScanBuilders.h"
#include "QrmuxRun.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ScanProposal.h"
#include "config/MuxFile.h"
#include "config/Pacing.h"

namespace {

ProposeArguments Arguments(std::string output, std::vector<std::string> services = {}, std::string bitRate = "",
                           bool pack = false, std::string into = "") {
  // The parameters come in the order the tests vary them most, but the brace list fills the
  // arguments as propose (always true here), output, into, services, bit rate, pack.
  return {true, std::move(output), std::move(into), std::move(services), std::move(bitRate), pack};
}

struct UsageCase {
  ProposeArguments arguments;
  // A test checks only this prefix, so a long reason such as a bit-rate range needs only its
  // opening words here.
  const char* problem;  // the start of the reason; empty when the options go together
};

class ProposeUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(ProposeUsage, OptionsThatDoNotGoTogetherAreRefusedBeforeAnyCaptureIsRead) {
  const std::string problem = ProposeUsageProblem(GetParam().arguments);
  // A prefix check alone would let any message pass an empty expectation, so the next line also
  // requires that a problem is empty exactly when the expected start is empty.
  EXPECT_EQ(problem.substr(0, std::string(GetParam().problem).size()), GetParam().problem) << problem;
  EXPECT_EQ(problem.empty(), *GetParam().problem == '\0') << problem;
}

// Clearing propose turns each draft-only option into a usage error while leaving the option itself
// set.
ProposeArguments WithoutPropose(ProposeArguments arguments) {
  arguments.propose = false;
  return arguments;
}

// The first four cases go together, including a base given with --into and a draft written to "-".
// The 400000 pair shows that one rate is accepted in Byte mode but refused once --pack asks for
// Pack mode. The 300000 case falls below Byte mode's lowest rate, which the full message spells
// out as 358070.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposeUsage,
    testing::Values(UsageCase{{}, ""}, UsageCase{Arguments("d.json"), ""},
                    UsageCase{Arguments("-", {"1:5", "4:65535"}, "auto", true, "base.MUX"), ""},
                    UsageCase{Arguments("d.json", {}, "38000000"), ""},
                    UsageCase{WithoutPropose(Arguments("d.json")), "-o belongs to the draft: give --propose"},
                    UsageCase{WithoutPropose(Arguments("", {}, "", false, "b.MUX")), "--into belongs to the draft"},
                    UsageCase{WithoutPropose(Arguments("", {"1:5"})), "--service belongs to the draft"},
                    UsageCase{WithoutPropose(Arguments("", {}, "auto")), "--bit-rate belongs to the draft"},
                    UsageCase{WithoutPropose(Arguments("", {}, "", true)), "--pack belongs to the draft"},
                    UsageCase{Arguments(""), "--propose writes its draft with -o DRAFT.json"},
                    UsageCase{Arguments("d.json", {"5:1"}), "--service 5:1: give N:SID"},
                    UsageCase{Arguments("d.json", {"1:65536"}), "--service 1:65536: give N:SID"},
                    UsageCase{Arguments("d.json", {"1"}), "--service 1: give N:SID"},
                    UsageCase{Arguments("d.json", {"1:0x10"}), "--service 1:0x10: give N:SID"},
                    UsageCase{Arguments("d.json", {"1:5", ":5"}), "--service :5: give N:SID"},
                    UsageCase{Arguments("d.json", {}, "fast"), "--bit-rate fast: give auto or a rate between "},
                    UsageCase{Arguments("d.json", {}, "216000001"), "--bit-rate 216000001: give auto"},
                    UsageCase{Arguments("d.json", {}, "38e6"), "--bit-rate 38e6: give auto"},
                    // Byte mode takes rates Pack mode cannot pace.
                    UsageCase{Arguments("d.json", {}, "400000"), ""},
                    UsageCase{Arguments("d.json", {}, "400000", true), "--bit-rate 400000: give auto or a rate"},
                    UsageCase{Arguments("d.json", {}, "300000"),
                              "--bit-rate 300000: give auto or a rate between "
                              "358070 and 216000000 bit/s in Byte mode"}));

// The options as the scan's command line declares them beside its captures.
class ProposeOptions : public QrmuxTest {
 protected:
  // A fresh CLI::App is built on each call, so no option declared by an earlier parse is left
  // over. Inputs given with --input are bound to captures_, and the draft's options are bound to
  // arguments_. The result is nullopt when the words parse, otherwise the message.
  std::optional<std::string> Parse(const std::vector<std::string>& words) {
    CLI::App app;
    CommandLine line(app);
    line.AssignedInputFiles("--input", captures_);
    DeclareProposeOptions(line, arguments_);
    return line.Parse(words);
  }

  // Both fields keep what an earlier Parse call in the same test bound, because only the app is
  // rebuilt.
  std::vector<std::string> captures_;
  ProposeArguments arguments_;
};

TEST_F(ProposeOptions, AreBoundAndTheirFilesObeyTheContract) {
  // A single 188-byte packet of sync bytes is enough to give --input a capture file that exists.
  WriteBytes(Path("in.ts"), std::vector<uint8_t>(188, 0x47));
  EXPECT_EQ(Parse({"--input", "1=" + Path("in.ts"), "--propose", "-o", Path("d.json"), "--into", Path("sample.MUX"),
                   "--service", "1:5", "--service", "3:6", "--bit-rate", "auto", "--pack"}),
            std::nullopt);
  EXPECT_TRUE(arguments_.propose);
  EXPECT_EQ(arguments_.output, Path("d.json"));
  EXPECT_EQ(arguments_.into, Path("sample.MUX"));
  EXPECT_EQ(arguments_.services, (std::vector<std::string>{"1:5", "3:6"}));
  EXPECT_EQ(arguments_.bitRate, "auto");
  EXPECT_TRUE(arguments_.pack);

  // Each case points -o at a file already used on the command line, once as an input and once as
  // the --into base. The parse must refuse it and name that file in the message.
  for (const std::string& input : {"--input=1=" + Path("in.ts"), "--into=" + Path("sample.MUX")}) {
    // This cuts the word where the test directory's path begins, which drops the option name and
    // the "1=" before the path.
    const std::string target = input.substr(input.find(Path("")));
    const std::optional<std::string> clash = Parse({input, "--propose", "-o", target});
    ASSERT_TRUE(clash) << input;
    EXPECT_EQ(*clash, "-o " + target + " is the input " + target + ": give another file to write");
  }
}

// Three services on inputs 1 and 3, each with one video and one audio PID; the "proposed 3
// programs" and "3 differences" checks below rest on this count.
ScanReport TwoInputs() {
  return {{Input(1, {Service(1, "Um", 256, 100, {Video(100), Audio(101)}),
                     Service(2, "Dois", 257, 110, {Video(110), Audio(111)})}),
           Input(3, {Service(7, "Três", 300, 310, {Video(310), Audio(311)})})}};
}

class ProposalCommand : public QrmuxTest {};

// The proposal as the scan command runs it: the base read first, then the draft made from the scan.
int ProposeFrom(const ScanReport& scan, const ProposeArguments& arguments, std::ostream& report) {
  const auto base = std::make_unique<MuxConfig>();
  // The base from --into is read before anything is proposed. Any refusal, such as an unreadable
  // file or a rate its mode cannot pace, is returned at once, and RunProposal never runs.
  if (const int refused = ReadProposalBase(arguments, *base); refused != kExitOk) return refused;
  return RunProposal(scan, arguments, *base, report);
}

TEST_F(ProposalCommand, WritesADraftThatImportsAndChecksClean) {
  std::ostringstream report;
  ASSERT_EQ(ProposeFrom(TwoInputs(), Arguments(Path("draft.json")), report), kExitOk) << report.str();
  EXPECT_NE(report.str().find("changed: bit rate "), std::string::npos) << report.str();
  EXPECT_NE(report.str().find("proposed 3 programs in "), std::string::npos) << report.str();
  // The draft is judged only through the CLI: import must report no check errors, and check must
  // then pass on the imported file.
  const RunResult imported = Qrmux("import " + Path("draft.json") + " -o " + Path("draft.MUX"));
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_NE(imported.err.find("check: 0 errors"), std::string::npos) << imported.err;
  const RunResult checked = Qrmux("check " + Path("draft.MUX"));
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
}

TEST_F(ProposalCommand, IntoAnExistingFileAddsOnly) {
  std::ostringstream report;
  ASSERT_EQ(ProposeFrom(TwoInputs(), Arguments(Path("draft.json"), {}, "", false, Path("sample.MUX")), report), kExitOk)
      << report.str();
  ASSERT_EQ(Qrmux("import " + Path("draft.json") + " -o " + Path("draft.MUX")).exitCode, 0);
  const RunResult diff = Qrmux("diff " + Path("sample.MUX") + " " + Path("draft.MUX"));
  // diff exits 1 because the files differ. Every line it prints must be an addition or its closing
  // total, so proposing into a base never changes or drops what the base already holds.
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  std::istringstream lines(diff.out);
  int added = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(": only in B"))
      ++added;
    else if (line != "3 differences.")
      ADD_FAILURE() << "not an addition: " << line;
  }
  EXPECT_EQ(added, 3) << diff.out;
}

TEST_F(ProposalCommand, UnknownServiceIsAUsageErrorNamingIt) {
  std::ostringstream report;
  testing::internal::CaptureStderr();
  // Service 1:2 exists but 3:8 does not. The error goes to stderr alone and names the missing
  // service with its input.
  EXPECT_EQ(ProposeFrom(TwoInputs(), Arguments(Path("draft.json"), {"1:2", "3:8"}), report), kExitUsage);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qrmux scan: --service 3:8: the scan found no service 8 on input 3\n");
  EXPECT_EQ(report.str(), "") << "an error is no part of the report";
  EXPECT_FALSE(std::filesystem::exists(Path("draft.json")));
}

TEST_F(ProposalCommand, RateTheBasesModeRefusesIsAUsageError) {
  auto base = SampleRecord();
  // The base is saved in Pack mode, so 400000, which Byte mode accepts in the usage table above,
  // must be refused here by the base's own mode rather than by --pack.
  StoreOutputPacing(*base, PacingForBitRate(38'000'000, false), 38'000'000);  // Pack mode
  ASSERT_TRUE(SaveMuxFile(Path("pack.MUX"), *base));
  std::ostringstream report;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ProposeFrom(TwoInputs(), Arguments(Path("draft.json"), {}, "400000", false, Path("pack.MUX")), report),
            kExitUsage);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("in Pack mode (the mode of "), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(Path("draft.json")));
}

TEST_F(ProposalCommand, NothingToProposeWritesNothing) {
  ScanReport scan = TwoInputs();
  // With every service scrambled, nothing is left to propose. The report still lists each service
  // it left out and why, while stderr carries the failure.
  for (InputScan& input : scan.inputs)
    for (ScannedService& service : input.services) service.scrambled = true;
  std::ostringstream report;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ProposeFrom(scan, Arguments(Path("draft.json")), report), kExitFailure);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qrmux scan: no service to propose: nothing written.\n");
  EXPECT_NE(report.str().find("left out: input 3 service 7 \"Três\": scrambled"), std::string::npos) << report.str();
  EXPECT_FALSE(std::filesystem::exists(Path("draft.json")));
}

TEST_F(ProposalCommand, UnreadableIntoOrUnwritableDraftFailsAndLeavesNothing) {
  std::ostringstream report;
  // A base that cannot be read ends with kExitUnreadable before any draft is written.
  EXPECT_EQ(ProposeFrom(TwoInputs(), Arguments(Path("draft.json"), {}, "", false, Path("missing.MUX")), report),
            kExitUnreadable);
  EXPECT_FALSE(std::filesystem::exists(Path("draft.json")));

  WriteBytes(Path("draft.json"), std::vector<uint8_t>{'o', 'l', 'd'});
  {
    // The write is made to fail while this guard is in scope. An existing draft then keeps its old
    // contents, and no extra entry is left in the test directory.
    const FullDiskAfter full(16);
    EXPECT_EQ(ProposeFrom(TwoInputs(), Arguments(Path("draft.json")), report), kExitFailure);
  }
  EXPECT_EQ(FileText(Path("draft.json")), "old") << "the previous file is kept";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2) << "no temporary file is left";
}

}  // namespace
