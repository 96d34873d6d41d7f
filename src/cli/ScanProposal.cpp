#include "cli/ScanProposal.h"

#include <ostream>

#include "cli/CommandLine.h"
#include "cli/Commands.h"

// Placeholder until the proposal is built: the options are declared, a run says it is not there.
void DeclareProposeOptions(CommandLine& line, ProposeArguments& arguments) {
  line.Flag("--propose", arguments.propose);
  line.OutputFile("-o,--output", arguments.output);
  line.InputFile("--into", arguments.into);
  line.Texts("--service", arguments.services);
  line.Text("--bit-rate", arguments.bitRate);
  line.Flag("--pack", arguments.pack);
}

std::string ProposeUsageProblem(const ProposeArguments&) { return {}; }

int RunProposal(const ScanReport&, const ProposeArguments&, std::ostream& report) {
  report << "qrmux scan: --propose is not built yet\n";
  return kExitFailure;
}
