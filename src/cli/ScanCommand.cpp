// qrmux scan: what the input captures carry (services, their streams and PIDs, the rate of each on
// the capture's own clock), for people or as JSON, and with --propose a draft configuration made
// from it. Exit 0 when every capture was scanned, 2 for usage or a capture that cannot be read or
// holds no transport stream.

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputAssignment.h"
#include "cli/ScanPrinter.h"
#include "cli/ScanProposal.h"
#include "cli/SecondsText.h"
#include "scan/InputScanner.h"
#include "ts/InputRate.h"
#include "ts/TsFields.h"

namespace {

struct ScanArguments {
  std::vector<std::string> inputs;      // N=FILE.ts
  std::vector<std::string> inputRates;  // N=BITRATE
  std::string seconds;
  bool json = false;
  ProposeArguments propose;
};

// The part of each capture to read, in 27 MHz ticks: 0 reads it all.
std::optional<int64_t> ScanTicks(const std::string& text) {
  if (text.empty()) return kDefaultScanSeconds * kPcrClockHz;
  return SecondsOrZeroAsTicks(text);
}

// Standard input is scanned when it is a file (`--input 1=- < capture.ts`): a pipe would have to be
// read as a live source, which captures are not.
bool StandardInputIsAFile() {
  struct stat info {};
  return ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

int RunScan(const ScanArguments& args) {
  if (args.inputs.empty()) return UsageError("scan", "give at least one --input N=FILE.ts");
  std::map<int, std::string> files;
  for (const std::string& text : args.inputs) {
    const auto assignment = InputAssignment(text);
    if (!assignment) return UsageError("scan", "--input takes N=FILE.ts " + InputNumbers());
    if (!files.emplace(assignment->first, assignment->second).second)
      return UsageError("scan", "input " + std::to_string(assignment->first) + " is given twice");
  }
  std::map<int, int64_t> rates;
  for (const std::string& text : args.inputRates) {
    const auto assignment = InputAssignment(text);
    const auto rate = assignment ? InputRateFromText(assignment->second) : std::nullopt;
    if (!rate) return UsageError("scan", "--input-rate takes N=BITRATE " + InputNumbers() + " and " + kInputRateWanted);
    if (!files.count(assignment->first))
      return UsageError("scan", "--input-rate " + std::to_string(assignment->first) + " names an input not given");
    rates[assignment->first] = *rate;
  }
  const auto ticks = ScanTicks(args.seconds);
  if (!ticks) return UsageError("scan", SecondsWanted("--seconds", "the whole capture"));
  if (const std::string problem = ProposeUsageProblem(args.propose); !problem.empty())
    return UsageError("scan", problem);
  const auto base = std::make_unique<MuxConfig>();
  if (args.propose.propose)
    if (const int refused = ReadProposalBase(args.propose, *base); refused != kExitOk) return refused;

  ScanReport report;
  for (const auto& [input, file] : files) {
    const InputSource source(file);
    if (source.IsStandardInput() && !StandardInputIsAFile()) {
      std::cerr << "qrmux scan: input " << input << ": standard input is scanned only when it is a file (--input "
                << input << "=- < FILE.ts), not a pipe, a terminal or a device.\n";
      return kExitUnreadable;
    }
    const ScanSettings settings{input, source.Name(), rates.count(input) ? rates[input] : 0, *ticks};
    CaptureScan scanned = ScanCapture(source.IsStandardInput() ? "/dev/stdin" : source.path(), settings);
    if (!scanned.error.empty()) {
      std::cerr << "qrmux scan: input " << input << ": " << scanned.error << ".\n";
      return kExitUnreadable;
    }
    report.inputs.push_back(std::move(scanned.scan));
  }

  // With a draft written to standard output, what was found goes beside it, to standard error.
  std::ostream& out = args.propose.propose ? ReportStreamBeside(args.propose.output) : std::cout;
  if (args.json)
    PrintScanJson(out, report);
  else
    PrintScanText(out, report);
  if (args.propose.propose) return RunProposal(report, args.propose, *base, out);
  return kExitOk;
}

}  // namespace

CommandRun DeclareScan(CommandLine& line) {
  auto args = std::make_shared<ScanArguments>();
  line.AssignedInputFiles("--input", args->inputs);
  line.Texts("--input-rate", args->inputRates);
  line.Text("--seconds", args->seconds);
  line.Flag("--json", args->json);
  DeclareProposeOptions(line, args->propose);
  return [args] { return RunScan(*args); };
}
