// qrmux preview: the output stream a configuration describes, made from captures of its inputs,
// written as a .ts file for the analysers and players the operator already uses, with a summary.
// Exit 0 when nothing was dropped, 1 when the content overflowed the output rate or a program went
// without its PMT, 2 for errors.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputAssignment.h"
#include "cli/RecordFiles.h"
#include "cli/SecondsText.h"
#include "cli/TerminalProgress.h"
#include "json/JsonText.h"
#include "ts/InputRate.h"
#include "preview/PreviewMux.h"
#include "preview/PreviewPrograms.h"

namespace {

// The document --json prints; version 1 spelled its members in camelCase and had no format member.
inline constexpr std::string_view kPreviewFormatName = "qr7710-config-preview";
// Written next to kPreviewFormatName at the top of the --json document, so a reader can identify
// the layout before reading the other members.
inline constexpr int kPreviewJsonVersion = 2;

// Percentage of part in whole, or 0 when whole is not positive, so an empty report never divides
// by zero: 250 table packets out of 10000 give 2.5.
double Share(int64_t part, int64_t whole) {
  return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// Each program's PIDs are reported as bit rates taken from their packet counts, and a PCR line is
// added only when the program has a PCR PID.
void PrintText(std::ostream& out, const std::string& path, const MuxConfig& cfg, const PreviewReport& report) {
  if (report.Dropped() > 0)
    out << "Overflow: " << report.Dropped() << " packets dropped: the selected content needs more than "
        << report.bitRate << " bit/s.\n";
  out << "Wrote " << path << ", " << kPreviewNote << ".\n";
  // A single buffer serves every snprintf below; snprintf cuts a longer line at the buffer size.
  char line[160];
  std::snprintf(line, sizeof line, "%.3f s at %lld bit/s, %lld packets.\n", report.Seconds(),
                static_cast<long long>(report.bitRate), static_cast<long long>(report.packets));
  out << line;
  for (const ProgramSummary& program : ProgramsOf(cfg)) {
    out << "Program \"" << program.name << "\" (service " << program.serviceId << ", input " << program.input << "):";
    for (int pid : program.pids)
      out << ' ' << pid << ' ' << std::llround(report.RateOf(PacketsOf(report, pid))) << " bit/s;";
    if (program.pcrPid >= 0) {
      const PcrAccuracy accuracy = PcrAccuracyOf(report, program);
      out << " PCR " << program.pcrPid << (program.pcrAdjusted ? " restamped" : " passed");
      // A count of 0 means no PCR on that PID was measured, so there is no worst inaccuracy to
      // print.
      if (accuracy.count == 0) {
        out << ", no PCR seen";
      } else {
        std::snprintf(line, sizeof line, ", inaccuracy %.0f ns over %lld PCRs", accuracy.WorstNanoseconds(),
                      static_cast<long long>(accuracy.count));
        out << line;
      }
    }
    out << '\n';
  }
  // Ghost entries are read by index up to StoredGhostCount, taking PidOut and Input from the same
  // slot.
  for (int g = 0; g < StoredGhostCount(cfg); ++g) {
    const int pid = cfg.B.GhostTable.PidOut[g];
    out << "Ghost PID " << pid << " (input " << cfg.B.GhostTable.Input[g]
        << "): " << std::llround(report.RateOf(PacketsOf(report, pid))) << " bit/s\n";
  }
  // Payload and table rates are rounded to whole bit/s, and both shares are percentages from
  // Share.
  std::snprintf(line, sizeof line, "Payload %lld bit/s, tables %lld bit/s (%.2f %%), null packets %.2f %%.\n",
                std::llround(report.RateOf(PayloadPackets(report))), std::llround(report.RateOf(report.tablePackets)),
                Share(report.tablePackets, report.packets), Share(report.nullPackets, report.packets));
  out << line;
  if (!report.droppedPerPid.empty()) {
    out << "Dropped:";
    for (const auto& [pid, count] : report.droppedPerPid) out << ' ' << pid << ' ' << count << ';';
    out << '\n';
  }
  // This line is printed even when no input skipped anything, which leaves "Skipped input bytes:"
  // with nothing after it.
  out << "Skipped input bytes:";
  for (const auto& [input, bytes] : report.skippedBytesPerInput) out << " input " << input << ' ' << bytes << ';';
  out << '\n';
  for (const std::string& note : report.notes) out << "Note: " << note << ".\n";
}

// Same figures as PrintText, with snake_case names; ordered_json keeps members in the order they
// are inserted.
void PrintJson(std::ostream& out, const std::string& path, const MuxConfig& cfg, const PreviewReport& report) {
  using Json = nlohmann::ordered_json;
  Json programs = Json::array();
  for (const ProgramSummary& program : ProgramsOf(cfg)) {
    Json pids = Json::array();
    // Unlike the text form, the rate here is the unrounded double.
    for (int pid : program.pids) pids.push_back({{"pid", pid}, {"bit_rate", report.RateOf(PacketsOf(report, pid))}});
    Json entry{{"name", program.name}, {"service_id", program.serviceId}, {"input", program.input}, {"pids", pids}};
    if (program.pcrPid >= 0) {
      const PcrAccuracy accuracy = PcrAccuracyOf(report, program);
      // The inaccuracy is written whatever the count is; a count of 0 tells the reader that no PCR
      // was measured.
      entry["pcr"] = {{"pid", program.pcrPid},
                      {"restamped", program.pcrAdjusted},
                      {"inaccuracy_ns", accuracy.WorstNanoseconds()},
                      {"count", accuracy.count}};
    }
    programs.push_back(entry);
  }
  Json ghosts = Json::array();
  for (int g = 0; g < StoredGhostCount(cfg); ++g) {
    const int pid = cfg.B.GhostTable.PidOut[g];
    ghosts.push_back(
        {{"pid", pid}, {"input", cfg.B.GhostTable.Input[g]}, {"bit_rate", report.RateOf(PacketsOf(report, pid))}});
  }
  Json dropped = Json::array();
  for (const auto& [pid, count] : report.droppedPerPid) dropped.push_back({{"pid", pid}, {"packets", count}});
  Json skipped = Json::array();
  for (const auto& [input, bytes] : report.skippedBytesPerInput) skipped.push_back({{"input", input}, {"bytes", bytes}});
  const Json summary{{"format", kPreviewFormatName},
                     {"version", kPreviewJsonVersion},
                     {"preview", true},
                     {"note", kPreviewNote},
                     {"output", path},
                     {"seconds", report.Seconds()},
                     {"bit_rate", report.bitRate},
                     {"packets", report.packets},
                     {"programs", programs},
                     {"ghosts", ghosts},
                     {"payload_bit_rate", report.RateOf(PayloadPackets(report))},
                     {"tables_bit_rate", report.RateOf(report.tablePackets)},
                     {"tables_share", Share(report.tablePackets, report.packets) / 100.0},
                     {"null_share", Share(report.nullPackets, report.packets) / 100.0},
                     {"dropped", dropped},
                     {"skipped_input_bytes", skipped},
                     {"notes", report.notes},
                     {"errors", report.faults}};
  out << JsonText(summary);
}

// The programs (and ghost entries) an input carries, for the message that it was not given.
std::string UsersOf(const MuxConfig& cfg, int input) {
  // Names are joined with ", ", and the ghost mention is added at most once however many ghost
  // entries use the input: programs A and B plus a ghost entry give "\"A\", \"B\", its ghost
  // PIDs".
  std::string users;
  for (const ProgramSummary& program : ProgramsOf(cfg))
    if (program.input == input) users += (users.empty() ? "" : ", ") + ("\"" + program.name + "\"");
  for (int g = 0; g < StoredGhostCount(cfg); ++g)
    if (cfg.B.GhostTable.Input[g] == input) {
      users += (users.empty() ? "" : ", ") + std::string("its ghost PIDs");
      break;
    }
  return users;
}

struct PreviewArguments {
  std::vector<std::string> files;
  std::string output;
  std::vector<std::string> inputs;      // N=FILE.ts
  std::vector<std::string> inputRates;  // N=BITRATE
  std::string duration;
  bool json = false;
};

int RunPreview(const PreviewArguments& args) {
  // Exactly one configuration file and a non-empty -o are required.
  if (args.files.size() != 1 || args.output.empty()) return UsageError("preview", "give one MUXFILE and -o OUT.ts");

  PreviewOptions options;
  std::map<int, std::string> files;
  for (const std::string& text : args.inputs) {
    const auto assignment = InputAssignment(text);
    if (!assignment) return UsageError("preview", "--input takes N=FILE.ts " + InputNumbers());
    // emplace leaves an existing key alone and returns false, so "--input 1=a.ts --input 1=b.ts"
    // is refused instead of the second file replacing the first.
    if (!files.emplace(assignment->first, assignment->second).second)
      return UsageError("preview", "input " + std::to_string(assignment->first) + " is given twice");
  }
  std::map<int, int64_t> rates;
  for (const std::string& text : args.inputRates) {
    const auto assignment = InputAssignment(text);
    // A malformed N=... and a rate that InputRateFromText refuses both get the same usage message.
    const auto rate = assignment ? InputRateFromText(assignment->second) : std::nullopt;
    if (!rate) {
      return UsageError("preview", "--input-rate takes N=BITRATE " + InputNumbers() + " and " + kInputRateWanted);
    }
    // Unlike --input, a repeated input number is accepted here and the later rate replaces the
    // earlier one.
    rates[assignment->first] = *rate;
  }
  // Without --duration, options.durationTicks keeps the default from PreviewOptions.
  if (!args.duration.empty()) {
    const auto ticks = SecondsAsTicks(args.duration);
    if (!ticks) return UsageError("preview", SecondsWanted("--duration"));
    options.durationTicks = *ticks;
  }

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  bool missing = false;
  // Every input the configuration uses is checked before returning, so all missing ones are
  // reported in one run; files given for inputs it does not use are ignored.
  for (int input : InputsUsed(*cfg)) {
    const auto file = files.find(input);
    if (file == files.end()) {
      std::cerr << "qrmux preview: input " << input << " is not given (--input " << input << "=FILE.ts); it carries "
                << UsersOf(*cfg, input) << ".\n";
      missing = true;
      continue;
    }
    // 0 is passed for an input that got no --input-rate.
    options.inputs.push_back({input, file->second, rates.count(input) ? rates[input] : 0});
  }
  if (missing) return kExitUsage;
  // InputsUsed was empty: no program or ghost entry draws on any input.
  if (options.inputs.empty()) {
    std::cerr << "qrmux preview: the configuration selects nothing from any input.\n";
    return kExitUsage;
  }

  OutputTarget output(args.output, "the preview cannot be written.");
  if (!output.Begin()) return kExitUsage;
  // The lambda runs at once and bounds the TerminalProgress, so the progress object is destroyed
  // before any error or summary below is written.
  const PreviewReport report = [&] {
    TerminalProgress progress("qrmux preview: captures read");
    options.progress = [&progress](const PreviewProgress& done) {
      progress.Show(done.inputBytesRead, done.inputBytesTotal);
      // The callback always returns true.
      return true;
    };
    // This calls the RunPreview that takes the configuration, the options and a byte sink, and
    // each chunk of output goes through output.Write.
    return RunPreview(*cfg, options, [&output](std::span<const uint8_t> bytes) { return output.Write(bytes); });
  }();
  if (!report.error.empty()) {
    // A file is left as it was; what went to standard output cannot be taken back.
    std::cerr << "qrmux preview: " << report.error << (output.IsStandardOutput() ? ".\n" : "; nothing written.\n");
    return kExitUsage;
  }
  // Standard output that takes nothing fails as it does for every command; a file that cannot be
  // written is one of the errors that leave nothing written.
  if (!output.Commit()) return output.IsStandardOutput() ? kExitFailure : kExitUsage;
  // ReportStreamBeside chooses the summary's stream from the output path.
  std::ostream& summary = ReportStreamBeside(args.output);
  if (args.json)
    PrintJson(summary, output.Name(), *cfg, report);
  else
    PrintText(summary, output.Name(), *cfg, report);
  for (const std::string& fault : report.faults) std::cerr << "qrmux preview: " << fault << ".\n";
  // Dropped packets or any fault give 1; a clean run gives 0.
  return report.Dropped() > 0 || !report.faults.empty() ? kExitFailure : kExitOk;
}

}  // namespace

// --input-rate is collected as plain text and parsed in RunPreview, unlike --input, which is
// declared as assigned input files.
CommandRun DeclarePreview(CommandLine& line) {
  auto args = std::make_shared<PreviewArguments>();
  line.InputFiles(args->files);
  line.OutputFile("-o", args->output);
  line.AssignedInputFiles("--input", args->inputs);
  line.Texts("--input-rate", args->inputRates);
  line.Text("--duration", args->duration);
  line.Flag("--json", args->json);
  return [args] { return RunPreview(*args); };
}
