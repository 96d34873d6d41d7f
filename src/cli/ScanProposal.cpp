/*
 * Checks and runs the --propose part of qrmux scan, in the order RunScan calls it.
 * ProposeUsageProblem runs before any capture is read. ReadProposalBase loads the --into record
 * and checks --bit-rate again against that record's mode. RunProposal runs after the scan: it
 * builds the draft with Propose, reports what was left out or changed, and writes the draft.
 * RunProposal turns --service and --bit-rate text into values without checking it again, because
 * the two earlier calls have already refused text that does not parse.
 */
#include "cli/ScanProposal.h"

#include <memory>
#include <optional>
#include <iostream>
#include <ostream>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "config/EscapedText.h"
#include "config/Pacing.h"
#include "config/WholeNumber.h"
#include "editors/ProgramCommitRules.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"
#include "scan/Proposal.h"

namespace {

// The --bit-rate word that sets autoRate instead of a fixed rate.
constexpr std::string_view kAutoRate = "auto";
constexpr std::string_view kMessageStart = "qrmux scan: ";

// "N:SID": an ASI input and a service ID, both decimal.
std::optional<ServiceChoice> ParseServiceChoice(std::string_view text) {
  // The text before the first colon is the input (1 to kAsiInputs) and the rest is the service ID
  // (0 to kHighestServiceId): "2:1001" gives input 2, service 1001. Text with no colon gives
  // nothing.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto input = WholeNumber(text.substr(0, colon), 1, kAsiInputs);
  const auto serviceId = WholeNumber(text.substr(colon + 1), 0, kHighestServiceId);
  if (!input || !serviceId) return std::nullopt;
  return ServiceChoice{static_cast<int>(*input), static_cast<uint16_t>(*serviceId)};
}

// Why the rate is none the bit-rate field takes in the mode, or nothing.
std::string RateProblem(const std::string& text, bool byteMode) {
  // Gives an empty string when the text is a whole number the mode accepts; otherwise a message
  // naming that mode's accepted range. byteMode true means Byte mode.
  const auto rate = WholeNumber(text, 1, kHighestBitRate);
  if (rate && BitRateAccepted(*rate, byteMode)) return {};
  const BitRateRange range = AcceptedBitRateRange(byteMode);
  return "--bit-rate " + EscapedText(text) + ": give auto or a rate between " + std::to_string(range.lowest) + " and " +
         std::to_string(range.highest) + " bit/s in " + (byteMode ? "Byte" : "Pack") + " mode";
}

}  // namespace

void DeclareProposeOptions(CommandLine& line, ProposeArguments& arguments) {
  line.Flag("--propose", arguments.propose);
  line.OutputFile("-o,--output", arguments.output);
  line.InputFile("--into", arguments.into);
  line.Texts("--service", arguments.services);
  line.Text("--bit-rate", arguments.bitRate);
  line.Flag("--pack", arguments.pack);
}

std::string ProposeUsageProblem(const ProposeArguments& arguments) {
  // Without --propose, any draft option is an error. The option named is the first one set,
  // checked in the order -o, --into, --service, --bit-rate, --pack.
  if (!arguments.propose) {
    const char* needsPropose = !arguments.output.empty()     ? "-o"
                               : !arguments.into.empty()     ? "--into"
                               : !arguments.services.empty() ? "--service"
                               : !arguments.bitRate.empty()  ? "--bit-rate"
                               : arguments.pack              ? "--pack"
                                                             : nullptr;
    return needsPropose ? std::string(needsPropose) + " belongs to the draft: give --propose" : std::string();
  }
  // Every --service must parse before anything is read. A fixed --bit-rate is then checked in Byte
  // mode unless --pack is given.
  if (arguments.output.empty()) return "--propose writes its draft with -o DRAFT.json (- for standard output)";
  for (const std::string& service : arguments.services)
    if (!ParseServiceChoice(service))
      return "--service " + EscapedText(service) + ": give N:SID, an input 1 to " + std::to_string(kAsiInputs) +
             " and a service ID 0 to " + std::to_string(kHighestServiceId);
  // The mode of a base given with --into is known once it is read; RunProposal checks again then.
  if (!arguments.bitRate.empty() && arguments.bitRate != kAutoRate)
    return RateProblem(arguments.bitRate, !arguments.pack);
  return {};
}

int ReadProposalBase(const ProposeArguments& arguments, MuxConfig& base) {
  // Runs the usage check again, so this function also stands alone. A failed load of --into
  // returns kExitUnreadable.
  if (const std::string problem = ProposeUsageProblem(arguments); !problem.empty()) {
    std::cerr << kMessageStart << problem << '\n';
    return kExitUsage;
  }
  if (!arguments.into.empty() && !LoadRecord(InputSource(arguments.into), base, kMessageStart))
    return kExitUnreadable;
  if (arguments.bitRate.empty() || arguments.bitRate == kAutoRate) return kExitOk;
  // ProposalByteMode decides the mode from --pack and the base just loaded, so this check can
  // refuse a rate that the earlier one accepted.
  ProposalOptions mode;
  mode.pack = arguments.pack;
  if (const std::string problem = RateProblem(arguments.bitRate, ProposalByteMode(mode, base)); !problem.empty()) {
    std::cerr << kMessageStart << problem << " (the mode of " << EscapedText(arguments.into) << ")\n";
    return kExitUsage;
  }
  return kExitOk;
}

int RunProposal(const ScanReport& scan, const ProposeArguments& arguments, const MuxConfig& base,
                std::ostream& report) {
  ProposalOptions options;
  for (const std::string& service : arguments.services) {
    // Dereferencing is safe only because ProposeUsageProblem has already refused any --service
    // text that does not parse.
    const ServiceChoice choice = *ParseServiceChoice(service);
    // A chosen service must be one the scan found; otherwise the run exits with kExitUsage before
    // anything is proposed.
    if (!ScanHasService(scan, choice)) {
      std::cerr << kMessageStart << "--service " << EscapedText(service) << ": the scan found no service "
                << choice.serviceId << " on input " << choice.input << '\n';
      return kExitUsage;
    }
    options.services.push_back(choice);
  }
  options.autoRate = arguments.bitRate == kAutoRate;
  if (!arguments.bitRate.empty() && !options.autoRate)
    options.bitRate = *WholeNumber(arguments.bitRate, 1, kHighestBitRate);
  options.pack = arguments.pack;

  const auto proposal = std::make_unique<Proposal>(Propose(scan, options, base));
  // Notes go to report, which RunScan points at standard error when the draft itself goes to
  // standard output.
  for (const ProposalNote& note : proposal->leftOut) report << "left out: " << NoteLine(note) << '\n';
  for (const ProposalNote& note : proposal->changed) report << "changed: " << NoteLine(note) << '\n';
  // The programs added are the stored count of the result minus that of the base: a base with 3
  // and a result with 5 gives 2. With zero added, nothing is written and the run ends with
  // kExitFailure.
  const int added = StoredProgramCount(proposal->record) - StoredProgramCount(base);
  if (added == 0) {
    std::cerr << kMessageStart << "no service to propose: nothing written.\n";
    return kExitFailure;
  }
  const std::string draft = JsonText(ConfigurationToJson(proposal->record));
  OutputTarget output(arguments.output, "the draft cannot be written.");
  // A failed write returns kExitFailure and skips the summary line.
  if (!output.WriteWhole({reinterpret_cast<const uint8_t*>(draft.data()), draft.size()})) return kExitFailure;
  report << "proposed " << added << (added == 1 ? " program" : " programs") << " in " << output.Name() << ".\n";
  return kExitOk;
}
