// qrmux import: a configuration written as JSON becomes a .MUX file, refused whole when any value
// is one the window would not take.

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "check/ConfigurationCheck.h"
#include "cli/Arguments.h"
#include "cli/CheckPrinter.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "json/ConfigurationJson.h"
#include "sys/InputFile.h"

namespace {

std::optional<std::string> ReadDocument(const std::string& source) {
  const InputBytes input = ReadCommandInput(source, kLongestJsonDocument + 1);
  if (!input.result) {
    std::cerr << source << ": Cannot open input file." << CauseText(input.result) << '\n';
    return std::nullopt;
  }
  if (input.bytes.size() > kLongestJsonDocument) {
    std::cerr << source << ": longer than " << kLongestJsonDocument << " bytes: no configuration is.\n";
    return std::nullopt;
  }
  return std::string(input.bytes.begin(), input.bytes.end());
}

// The check's findings, each line marked as coming from the check; they never stop the import.
void PrintCheckWarnings(const MuxConfig& cfg) {
  const std::vector<Finding> findings = CheckConfiguration(cfg);
  if (findings.empty()) return;
  PrintFindingsText(std::cerr, findings, "check: ");
}

}  // namespace

int RunImport(const Arguments& args) {
  if (args.positional.size() != 1 || !args.Has("o"))
    return UsageError("import", "give one JSONFILE (- for standard input) and -o MUXFILE");

  const std::string& source = args.positional[0];
  const std::optional<std::string> text = ReadDocument(source);
  if (!text) return kExitFailure;
  const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(*text));
  if (!imported->Imported()) {
    const std::string name = InputName(source);
    for (const JsonProblem& problem : imported->problems) std::cerr << name << ": " << ProblemLine(problem) << '\n';
    std::cerr << "Nothing written: " << imported->problems.size()
              << (imported->problems.size() == 1 ? " problem.\n" : " problems.\n");
    return kExitFailure;
  }
  PrintCheckWarnings(imported->record);
  return SaveRecord(*args.Option("o"), imported->record) ? kExitOk : kExitFailure;
}
