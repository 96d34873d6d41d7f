// qrmux import: a configuration written as JSON becomes a .MUX file, refused whole when any value
// is one the window would not take.

#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "check/ConfigurationCheck.h"
#include "cli/Arguments.h"
#include "cli/CheckPrinter.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "json/ConfigurationJson.h"
#include "sys/InputFile.h"

namespace {

std::optional<std::string> ReadDocument(const std::string& source) {
  std::string text;
  if (source == "-") {
    std::istreambuf_iterator<char> in(std::cin), end;
    for (; in != end && text.size() <= kLongestJsonDocument; ++in) text += *in;
  } else {
    InputBytes file = ReadInputFile(source, kLongestJsonDocument + 1);
    if (!file.result) {
      std::cerr << source << ": Cannot open input file." << CauseText(file.result) << '\n';
      return std::nullopt;
    }
    text.assign(file.bytes.begin(), file.bytes.end());
  }
  if (text.size() > kLongestJsonDocument) {
    std::cerr << source << ": longer than " << kLongestJsonDocument << " bytes: no configuration is.\n";
    return std::nullopt;
  }
  return text;
}

// The check's findings, each line marked as coming from the check; they never stop the import.
void PrintCheckWarnings(const MuxConfig& cfg) {
  const std::vector<Finding> findings = CheckConfiguration(cfg);
  if (findings.empty()) return;
  std::ostringstream lines;
  PrintFindingsText(lines, findings);
  std::istringstream in(lines.str());
  for (std::string line; std::getline(in, line);) std::cerr << "check: " << line << '\n';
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
    const std::string name = source == "-" ? "<stdin>" : source;
    for (const JsonProblem& problem : imported->problems) std::cerr << name << ": " << ProblemLine(problem) << '\n';
    std::cerr << "Nothing written: " << imported->problems.size()
              << (imported->problems.size() == 1 ? " problem.\n" : " problems.\n");
    return kExitFailure;
  }
  PrintCheckWarnings(imported->record);
  return SaveRecord(*args.Option("o"), imported->record) ? kExitOk : kExitFailure;
}
