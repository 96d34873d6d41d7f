// qrmux check and diff: a configuration looked at as a whole, and two configurations side by side.
// Exit 2 means no answer could be given (usage, a file that cannot be read), so that 1 keeps its
// meaning for scripts: errors found, or the configurations differ.

#include <iostream>
#include <memory>

#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"
#include "cli/CommandLine.h"
#include "cli/CheckPrinter.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"

namespace {

struct CheckArguments {
  std::vector<std::string> files;
  bool json = false;
};

int RunCheck(const CheckArguments& args) {
  if (args.files.size() != 1) return UsageError("check", "give one MUXFILE");

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  const std::vector<Finding> findings = CheckConfiguration(*cfg);
  if (args.json)
    PrintFindingsJson(std::cout, findings);
  else
    PrintFindingsText(std::cout, findings);
  return HasError(findings) ? kExitFailure : kExitOk;
}

int RunDiff(const CheckArguments& args) {
  if (args.files.size() != 2) return UsageError("diff", "give two MUXFILEs");

  auto a = std::make_unique<MuxConfig>();
  auto b = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *a) || !LoadRecord(InputSource(args.files[1]), *b))
    return kExitUnreadable;
  const std::vector<Difference> differences = DiffConfigurations(*a, *b, DiffScope::Everything);
  if (args.json)
    PrintDifferencesJson(std::cout, differences);
  else if (differences.empty())
    std::cout << "No differences.\n";
  else
    PrintDifferencesText(std::cout, differences);
  return differences.empty() ? kExitOk : kExitFailure;
}

CommandRun DeclareChecking(CommandLine& line, int (*run)(const CheckArguments&)) {
  auto args = std::make_shared<CheckArguments>();
  line.InputFiles(args->files);
  line.Flag("--json", args->json);
  return [args, run] { return run(*args); };
}

}  // namespace

CommandRun DeclareCheck(CommandLine& line) { return DeclareChecking(line, RunCheck); }
CommandRun DeclareDiff(CommandLine& line) { return DeclareChecking(line, RunDiff); }
