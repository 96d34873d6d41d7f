// qrmux check and diff: a configuration looked at as a whole, and two configurations side by side.
// Exit 2 means no answer could be given (usage, a file that cannot be read), so that 1 keeps its
// meaning for scripts: errors found, or the configurations differ.

#include <iostream>
#include <memory>

#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"
#include "cli/Arguments.h"
#include "cli/CheckPrinter.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"

int RunCheck(const Arguments& args) {
  if (args.positional.size() != 1) return UsageError("check", "give one MUXFILE");

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.positional[0]), *cfg)) return kExitUnreadable;
  const std::vector<Finding> findings = CheckConfiguration(*cfg);
  if (args.Has("json"))
    PrintFindingsJson(std::cout, findings);
  else
    PrintFindingsText(std::cout, findings);
  return HasError(findings) ? kExitFailure : kExitOk;
}

int RunDiff(const Arguments& args) {
  if (args.positional.size() != 2) return UsageError("diff", "give two MUXFILEs");

  auto a = std::make_unique<MuxConfig>();
  auto b = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.positional[0]), *a) || !LoadRecord(InputSource(args.positional[1]), *b))
    return kExitUnreadable;
  const std::vector<Difference> differences = DiffConfigurations(*a, *b, DiffScope::Everything);
  if (args.Has("json"))
    PrintDifferencesJson(std::cout, differences);
  else if (differences.empty())
    std::cout << "No differences.\n";
  else
    PrintDifferencesText(std::cout, differences);
  return differences.empty() ? kExitOk : kExitFailure;
}
