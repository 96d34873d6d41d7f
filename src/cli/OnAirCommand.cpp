// qrmux onair: the multiplexer's output, as a capture (or a live source), checked against the
// configuration it was given and against ETSI TR 101 290's priority 1 and 2 indicators. Exit 0 when
// the stream is as configured and shows no error, 1 when not, 2 for usage or an unreadable
// configuration or source.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/CheckPrinter.h"
#include "cli/CommandFiles.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "cli/SecondsText.h"
#include "config/EscapedText.h"
#include "config/Pacing.h"
#include "json/JsonText.h"
#include "onair/OnAirCheck.h"
#include "onair/OnAirRun.h"
#include "onair/PcrLine.h"
#include "ts/TsFields.h"
#include "sys/InterruptFlag.h"
#include "ts/OpenPacketSource.h"
#include "ts/TsFileReader.h"

namespace {

// These two values open every JSON report as "format" and "version", so a reader can check the
// layout before reading the rest.
inline constexpr std::string_view kOnAirFormatName = "qr7710-config-onair";
inline constexpr int kOnAirJsonVersion = 1;

// The TR 101 290 rows: the indicators, and 2.3 PCR_error for its two halves together.
struct IndicatorRow {
  std::string number, name, code;
  IndicatorTally tally;
};
std::vector<IndicatorRow> IndicatorRows(const OnAirReport& report) {
  std::vector<IndicatorRow> rows;
  for (int i = 0; i < kIndicatorCount; ++i) {
    const auto indicator = static_cast<Indicator>(i);
    if (indicator == Indicator::PcrRepetition) {
      IndicatorTally pcr = report.indicators[i];
      pcr.Merge(report.indicators[static_cast<int>(Indicator::PcrDiscontinuity)]);
      rows.push_back({"2.3", "PCR_error", "pcr", pcr});
    }
    const IndicatorInfo& info = InfoOf(indicator);
    rows.push_back({std::string(info.number), std::string(info.name), std::string(info.code), report.indicators[i]});
  }
  return rows;
}

// What a live source's datagrams told, so the operator tells the network's losses from the
// device's faults: RTP's sequence numbers count what was lost on the way; the kernel counts what
// this machine dropped for want of buffer room.
struct NetworkCounts {
  UdpCounts counts;
  bool rtp = false;
  std::string bufferNote;  // how to raise the receive buffer, when it is smaller than asked
  // Dropped datagrams that were not the stream's (garbage beside it) left no gap in its sequence.
  int64_t LostOnTheWay() const { return std::max<int64_t>(counts.lostDatagrams - counts.droppedDatagrams, 0); }
};

// For RTP, losses on the way and late datagrams can be counted from sequence numbers; bare UDP
// reports only what this machine saw.
void PrintNetworkText(std::ostream& out, const NetworkCounts& network) {
  const UdpCounts& c = network.counts;
  out << "Network: " << c.datagrams << " datagrams";
  if (network.rtp) {
    out << " (RTP), " << network.LostOnTheWay() << " lost on the way, " << c.lateDatagrams << " out of order";
    if (c.restartedSequences > 0) out << ", sequence numbers restarted " << c.restartedSequences << " times";
  } else {
    out << " (bare packets: no sequence numbers, so losses on the way show only as the stream's errors)";
  }
  out << ", " << c.droppedDatagrams << " dropped by this machine, " << c.foreignDatagrams << " not of the stream";
  // The other sender's address goes through PrintedText, so control characters in it are escaped
  // instead of reaching the terminal.
  if (c.otherSenderDatagrams > 0) out << " (" << c.otherSenderDatagrams << " of them from another sender, " << PrintedText(c.otherSender) << ")";
  out << ".\n";
  // The note on raising the receive buffer is shown only when this machine actually dropped
  // datagrams.
  if (c.droppedDatagrams > 0 && !network.bufferNote.empty()) out << "  " << network.bufferNote << ".\n";
}

void PrintText(std::ostream& out, const std::string& source, const OnAirReport& report,
               const std::optional<NetworkCounts>& network) {
  char line[200];
  // Interim reports from --every open with "So far" and the final one with "On air"; Seconds() is
  // the span of stream time checked.
  std::snprintf(line, sizeof line, "%s %s: %.3f s, %lld packets, %lld bytes passed over.\n",
                report.interim ? "So far" : "On air", PrintedText(source).c_str(), report.Seconds(),
                static_cast<long long>(report.packets), static_cast<long long>(report.skippedBytes));
  out << line;
  if (network) PrintNetworkText(out, *network);
  out << "\nFindings:\n";
  PrintFindingsText(out, report.findings, "  ");
  out << "\nMatches:\n";
  for (const std::string& match : report.matches) out << "  " << PrintedText(match) << '\n';
  if (report.matches.empty()) out << "  none\n";
  out << "\nETSI TR 101 290:\n";
  // The header row uses the same column widths as the indicator rows below it.
  std::snprintf(line, sizeof line, "  %-4s %-34s %8s %10s %10s\n", "", "indicator", "count", "first s", "last s");
  out << line;
  for (const IndicatorRow& row : IndicatorRows(report)) {
    // An indicator that never fired has no first or last time, so dashes stand in the time
    // columns.
    if (row.tally.count == 0) {
      std::snprintf(line, sizeof line, "  %-4s %-34s %8d %10s %10s\n", row.number.c_str(), row.name.c_str(), 0, "-", "-");
    } else {
      // Times are PCR clock ticks divided by kPcrClockHz; at 27 MHz, 54,000,000 ticks print as
      // 2.000 s.
      std::snprintf(line, sizeof line, "  %-4s %-34s %8lld %10.3f %10.3f\n", row.number.c_str(), row.name.c_str(),
                    static_cast<long long>(row.tally.count), static_cast<double>(row.tally.firstTicks) / kPcrClockHz,
                    static_cast<double>(row.tally.lastTicks) / kPcrClockHz);
    }
    out << line;
  }
  std::snprintf(line, sizeof line, "  PCRs at most %.0f ns off their line (limit %lld ns).\n", report.worstPcrOffsetNs,
                static_cast<long long>(kPcrAccuracyLimitNs));
  out << line << "\nPIDs:\n";
  std::snprintf(line, sizeof line, "  %5s %10s %12s  %s\n", "PID", "packets", "bit/s", "what");
  out << line;
  // Each PID's bit rate is rounded to the nearest whole bit per second, as in the JSON report.
  for (const PidOnAir& pid : report.pids) {
    std::snprintf(line, sizeof line, "  %5d %10lld %12lld  ", pid.pid, static_cast<long long>(pid.packets),
                  static_cast<long long>(std::llround(pid.bitRate)));
    out << line << PrintedText(pid.what) << '\n';
  }
}

// The JSON report carries the same content as the text one. Every finding that is not an error is
// counted as a warning, and times and rates with no value become null rather than zero.
void PrintJson(std::ostream& out, const std::string& source, const OnAirReport& report,
               const std::optional<NetworkCounts>& network) {
  using Json = nlohmann::ordered_json;
  Json findings = Json::array();
  int errors = 0;
  for (const Finding& f : report.findings) {
    findings.push_back(FindingJson(f));
    errors += f.severity == Severity::Error;
  }
  Json indicators = Json::array();
  for (const IndicatorRow& row : IndicatorRows(report)) {
    Json entry{{"number", row.number}, {"name", row.name}, {"code", row.code}, {"count", row.tally.count}};
    // first and last are null for an indicator with a zero count, as the text report's dashes are.
    entry["first"] = row.tally.count ? Json(static_cast<double>(row.tally.firstTicks) / kPcrClockHz) : Json();
    entry["last"] = row.tally.count ? Json(static_cast<double>(row.tally.lastTicks) / kPcrClockHz) : Json();
    indicators.push_back(std::move(entry));
  }
  Json pids = Json::array();
  for (const PidOnAir& pid : report.pids)
    pids.push_back({{"pid", pid.pid}, {"what", pid.what}, {"packets", pid.packets}, {"bit_rate", std::llround(pid.bitRate)}});
  Json document{{"format", kOnAirFormatName}, {"version", kOnAirJsonVersion}};
  document["source"] = source;
  document["interim"] = report.interim;
  document["seconds"] = report.Seconds();
  document["packets"] = report.packets;
  document["skipped_bytes"] = report.skippedBytes;
  if (network) {
    const UdpCounts& c = network->counts;
    // The RTP-only counts are null for bare UDP, so a reader can tell "not known" apart from zero.
    document["network"] = {{"kind", network->rtp ? "rtp" : "udp"},
                           {"datagrams", c.datagrams},
                           {"lost_datagrams", network->rtp ? Json(network->LostOnTheWay()) : Json()},
                           {"late_datagrams", network->rtp ? Json(c.lateDatagrams) : Json()},
                           {"dropped_datagrams", c.droppedDatagrams},
                           {"foreign_datagrams", c.foreignDatagrams},
                           {"restarted_sequences", network->rtp ? Json(c.restartedSequences) : Json()},
                           {"other_sender", c.otherSenderDatagrams > 0 ? Json{{"sender", c.otherSender}, {"datagrams", c.otherSenderDatagrams}} : Json()}};
  } else {
    // A capture file has no network section, so "network" is present but null.
    document["network"] = nullptr;
  }
  document["configured_rate"] = report.configuredRate;
  // The measured rate is null when the report has none; otherwise it is rounded to whole bits per
  // second.
  document["measured_rate"] = report.measuredRate ? Json(std::llround(*report.measuredRate)) : Json();
  document["rate_tolerance"] = std::llround(report.rateTolerance);
  document["worst_pcr_offset_ns"] = std::llround(report.worstPcrOffsetNs);
  document["errors"] = errors;
  document["warnings"] = static_cast<int>(report.findings.size()) - errors;
  document["findings"] = std::move(findings);
  document["matches"] = report.matches;
  document["indicators"] = std::move(indicators);
  document["pids"] = std::move(pids);
  out << JsonText(document);
}

// Both paths are positional, so files must hold exactly two: the configuration at 0 and the source
// at 1.
struct OnAirArguments {
  std::vector<std::string> files;  // the configuration, then the source
  std::string duration;
  std::string every;
  bool json = false;
};

int RunOnAir(const OnAirArguments& args) {
  if (args.files.size() != 2) return UsageError("onair", "give one MUXFILE and one SOURCE");
  if (InputSource(args.files[1]).IsStandardInput())
    return UsageError("onair", "SOURCE " + args.files[1] + ": standard input is not read; give a capture file or udp://ADDRESS:PORT");
  std::optional<int64_t> duration, every;
  // The durations are kept as text until here, so an unreadable value is reported by its option
  // name; SecondsAsTicks turns it into PCR clock ticks.
  if (!args.duration.empty() && !(duration = SecondsAsTicks(args.duration)))
    return UsageError("onair", SecondsWanted("--duration"));
  if (!args.every.empty() && !(every = SecondsAsTicks(args.every)))
    return UsageError("onair", SecondsWanted("--every"));

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  // A configuration with no programs or no positive rate is refused with exit 2, since there is
  // nothing to compare the stream with.
  if (IsEmptyConfiguration(*cfg) || BitRateFromPacing(ActivePacing(*cfg)) <= 0) {
    std::cerr << "qrmux onair: " << args.files[0] << ": the configuration sends nothing (no programs, no ghost PIDs, or no rate).\n";
    return kExitUnreadable;
  }
  const std::string& sourceText = args.files[1];
  // Ctrl-C (or SIGTERM, SIGHUP) ends a live source's wait at once, and a capture's reading at its next block.
  const InterruptFlag interrupt;
  LiveSourceOptions live;
  live.stop = &interrupt.event();
  // Ticks are converted to milliseconds by dividing by the ticks per millisecond, truncating; 5 s
  // is 135,000,000 ticks at 27 MHz, which gives 5000 ms.
  if (duration) live.duration = std::chrono::milliseconds(*duration / (kPcrClockHz / 1000));
  const auto source = OpenPacketSource(sourceText, live);
  // An open failure is reported through the source's error text, not by a null source.
  if (!source->error().empty()) {
    std::cerr << "qrmux onair: " << source->error() << ".\n";
    return kExitUnreadable;
  }

  // Only a UDP source has network counts. The lambda reads them afresh on each call, so every
  // interim report shows the counts as they stand at that moment.
  const auto* udp = dynamic_cast<const UdpPacketSource*>(source.get());
  const auto network = [udp]() -> std::optional<NetworkCounts> {
    if (!udp) return std::nullopt;
    return NetworkCounts{udp->counts(), udp->kind() == DatagramKind::kRtp, udp->receiveBufferNote()};
  };
  bool printed = false;
  // Text reports after the first are set apart by a blank line; JSON documents follow one another
  // directly. The result is whether flushing standard output succeeded.
  const auto print = [&](const OnAirReport& report) {
    if (printed && !args.json) std::cout << '\n';
    printed = true;
    if (args.json) PrintJson(std::cout, sourceText, report, network());
    else PrintText(std::cout, sourceText, report, network());
    return static_cast<bool>(std::cout.flush());
  };
  OnAirCheck check(*cfg);
  // The first interim report is due once the stream clock reaches one period.
  int64_t nextReport = every.value_or(0);
  bool outputGone = false;
  OnAirRunOptions run;
  run.duration = duration;
  run.stopAsked = [&interrupt] { return interrupt.raised(); };
  if (every) {
    run.afterPacket = [&](const OnAirCheck& running) {
      if (running.now() < nextReport) return true;
      // The next multiple of the period: a live source's silence is one report late, not a burst.
      nextReport = (running.now() / *every + 1) * *every;
      // Standard output that takes nothing more ends the run: nobody reads its reports.
      outputGone = !print(running.Report());
      return !outputGone;
    };
  }
  const bool any = RunOnAirCheck(*source, check, run);
  // When standard output stopped taking reports, the run ends with exit 1 and no final report is
  // attempted.
  if (outputGone) return kExitFailure;
  // An error the source shows after Ctrl-C is not treated as a read failure, since stopping is
  // what caused it.
  const bool readFailed = !source->error().empty() && !interrupt.raised();
  // When nothing was read there is no report to give; the message tells a read failure, a stopped
  // live source and a file of no packets apart, and the exit is 2.
  if (!any) {
    if (readFailed) {
      std::cerr << "qrmux onair: " << source->error() << ".\n";
    } else if (udp) {  // stopped by Ctrl-C: a live source has no bytes to have passed over
      const int64_t foreign = udp->counts().foreignDatagrams;
      std::cerr << "qrmux onair: no packets from " << sourceText << " before the run was stopped";
      if (foreign > 0) std::cerr << " (" << foreign << " datagrams that carried no transport-stream packets)";
      std::cerr << ".\n";
    } else {
      std::cerr << "qrmux onair: " << sourceText << ": no transport stream packets (" << source->skippedBytes()
                << " bytes passed over).\n";
    }
    return kExitUnreadable;
  }
  // What was read is reported even when the source failed on the way.
  check.Finish();
  const OnAirReport report = check.Report();
  // Judged on the whole capture: a part of it cut by --duration or Ctrl-C may be a gap of one.
  const bool wholeCapture = !udp && !interrupt.raised() && !(duration && check.now() >= *duration);
  // A whole capture that is mostly bytes passed over, judged by IsNoTransportStream, is refused as
  // no transport stream instead of being reported.
  if (wholeCapture && IsNoTransportStream(report.packets, report.skippedBytes)) {
    std::cerr << "qrmux onair: " << sourceText << ": no transport stream (" << report.skippedBytes
              << " bytes passed over, " << report.packets << " packets found).\n";
    return kExitUnreadable;
  }
  print(report);
  // The partial report is printed first; the read failure still makes the exit 2.
  if (readFailed) {
    std::cerr << "qrmux onair: " << source->error() << "; the report covers what came before.\n";
    return kExitUnreadable;
  }
  // Exit 0 only when the report is Clean; otherwise 1, meaning the stream differs from the
  // configuration or shows errors.
  return report.Clean() ? kExitOk : kExitFailure;
}

}  // namespace

// Both paths are declared as input files, so the file check covers the configuration and the
// source. --duration and --every are taken as text and parsed in RunOnAir.
CommandRun DeclareOnAir(CommandLine& line) {
  auto args = std::make_shared<OnAirArguments>();
  line.InputFiles(args->files);
  line.Text("--duration", args->duration);
  line.Text("--every", args->every);
  line.Flag("--json", args->json);
  return [args] { return RunOnAir(*args); };
}
