// qrmux import: a configuration written as JSON becomes a .MUX file, refused whole when any value
// is one the window would not take.

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "check/ConfigurationCheck.h"
#include "cli/CommandLine.h"
#include "cli/CheckPrinter.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "json/ConfigurationJson.h"

namespace {

// One byte more than the limit is asked for, so a document longer than the limit is told apart
// from one exactly at it; a read that fails gives nullopt.
std::optional<std::string> ReadDocument(const InputSource& source) {
  const auto bytes = ReadInput(source, kLongestJsonDocument + 1);
  if (!bytes) return std::nullopt;
  // A size above the limit means at least limit + 1 bytes came back, so the document is refused
  // whole rather than cut.
  if (bytes->size() > kLongestJsonDocument) {
    std::cerr << source.Name() << ": longer than " << kLongestJsonDocument << " bytes: no configuration is.\n";
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

// The check's findings, each line marked as coming from the check; they never stop the import.
void PrintCheckWarnings(const MuxConfig& cfg) {
  const std::vector<Finding> findings = CheckConfiguration(cfg);
  if (findings.empty()) return;
  PrintFindingsText(std::cerr, findings, "check: ");
}

struct ImportArguments {
  std::vector<std::string> files;
  std::string output;
};

int RunImport(const ImportArguments& args) {
  // Exactly one positional JSONFILE and a non-empty -o are both required before anything is read.
  if (args.files.size() != 1 || args.output.empty())
    return UsageError("import", "give one JSONFILE (- for standard input) and -o MUXFILE");

  const InputSource source(args.files[0]);
  const std::optional<std::string> text = ReadDocument(source);
  if (!text) return kExitUnreadable;
  const auto imported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(*text));
  // When the import is refused, every problem is printed against the source name, the count is
  // given with a singular or plural word, and no file is written.
  if (!imported->Imported()) {
    for (const JsonProblem& problem : imported->problems) std::cerr << source.Name() << ": " << ProblemLine(problem) << '\n';
    std::cerr << "Nothing written: " << imported->problems.size()
              << (imported->problems.size() == 1 ? " problem.\n" : " problems.\n");
    return kExitFailure;
  }
  // Warnings are printed only for a configuration that imported; they go to stderr before saving,
  // and the save alone decides between exit 0 and 1.
  PrintCheckWarnings(imported->record);
  return SaveRecord(args.output, imported->record) ? kExitOk : kExitFailure;
}

}  // namespace

// The JSON file is registered as an input and -o as an output, so Parse's file check refuses an -o
// that names the JSON file.
CommandRun DeclareImport(CommandLine& line) {
  auto args = std::make_shared<ImportArguments>();
  line.InputFiles(args->files);
  line.OutputFile("-o", args->output);
  return [args] { return RunImport(*args); };
}
