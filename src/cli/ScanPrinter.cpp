/*
 * Turns a ScanReport into what qrmux scan prints: text lines for people or one JSON document for
 * scripts. Both go through the inputs in report order. Each input gets a header (TS id, packet
 * counts, how it was timed), then its services with their streams, then the PIDs it leaves
 * unannounced. Rates are given only when the input was timed; otherwise the text says so and the
 * JSON holds null. Unannounced PIDs are found by binary search in input.unannounced, so that list
 * must stay sorted by PID.
 */
#include "cli/ScanPrinter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/EscapedText.h"
#include "config/HexText.h"
#include "json/JsonPaths.h"
#include "json/JsonText.h"
#include "scan/ComponentKinds.h"
#include "ts/InputRate.h"
#include "ts/TsFileReader.h"
#include "ts/TsFields.h"

namespace {

// The tables DVB keeps a PID for, which no PAT or PMT announces.
std::string_view ReservedPidName(int pid) {
  // Only these six PIDs get a name; any other PID gives an empty view, which PrintScanText takes
  // as no name to show.
  switch (pid) {
    case 0x01: return "CAT";
    case 0x10: return "NIT";
    case 0x11: return "SDT/BAT";
    case 0x12: return "EIT";
    case 0x13: return "RST";
    case 0x14: return "TDT/TOT";
    default: return {};
  }
}

// "1 packet", "2 packets".
std::string Counted(int64_t count, std::string_view thing, std::string_view after = {}) {
  // Only a count of exactly 1 drops the s: Counted(0, "packet") gives "0 packets", and Counted(3,
  // "byte", " skipped") gives "3 bytes skipped".
  return std::to_string(count) + ' ' + std::string(thing) + (count == 1 ? "" : "s") + std::string(after);
}

// Names come from the captures and the command line: their control characters are escaped, so they
// neither drive the terminal nor start a line of their own; quotes inside quoted names are escaped too.
std::string Quoted(std::string_view utf8) { return '"' + EscapedText(utf8, "\"\\") + '"'; }

// Divides the ticks read by the 27 MHz clock, so 54000000 ticks give 2.0 s.
double Seconds(const InputScan& input) {
  return static_cast<double>(input.seconds27MHz) / static_cast<double>(kPcrClockHz);
}

std::string RateText(const InputScan& input, const MeasuredRate& rate) {
  // An untimed input has no clock to turn bytes into bits per second, so a phrase stands in for
  // both numbers.
  if (!input.timed) return "rate not measured";
  return std::to_string(rate.mean) + " bit/s, peak " + std::to_string(rate.peak) + " bit/s";
}

// There are three timings, tested in order: a rate given with --input-rate (timedByPcr false), PCR
// timing that held (timed), and PCR timing that failed. Each failing case ends with a hint that
// names this input's own --input-rate option.
std::string TimingText(const InputScan& input) {
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.3f s", Seconds(input));
  if (!input.timedByPcr) return "timed at the " + std::to_string(input.givenRate) + " bit/s given, " + seconds + " read";
  if (input.timed) return "timed by the PCRs of PID " + std::to_string(input.clockPid) + ", " + seconds + " read";
  const std::string give = " (--input-rate " + std::to_string(input.input) + "=BITRATE times it)";
  // A refusedRate above 0 means the PCRs did give a rate, but not one kInputRateWanted accepts; 0
  // leads to the message that no PID carried two PCRs.
  if (input.refusedRate > 0)
    return "not timed: its PCRs on PID " + std::to_string(input.clockPid) + " time it at " +
           std::to_string(input.refusedRate) + " bit/s, and an input needs " + kInputRateWanted + give;
  return "not timed: no two PCRs on one PID" + give;
}

// "section 3", "sections 1, 4 to 255": runs of three or more numbers as a range.
std::string SectionNumbersText(const std::vector<int>& numbers) {
  // The singular is used only for a list of exactly one number. The numbers must be ascending for
  // runs to form. Only a non-empty list is passed in: PrintInputHeader calls this only when
  // patSectionsMissing has entries.
  std::string text = numbers.size() == 1 ? "section " : "sections ";
  for (std::size_t from = 0; from < numbers.size();) {
    std::size_t to = from;
    while (to + 1 < numbers.size() && numbers[to + 1] == numbers[to] + 1) ++to;
    if (from > 0) text += ", ";
    text += std::to_string(numbers[from]);
    // A run of three or more prints as a range; a run of two prints as both numbers. So {2, 3}
    // gives "sections 2, 3" and {1, 4, 5, 6} gives "sections 1, 4 to 6".
    if (to >= from + 2)
      text += " to " + std::to_string(numbers[to]);
    else if (to == from + 1)
      text += ", " + std::to_string(numbers[to]);
    // Starts after the run just written, so each number appears once.
    from = to + 1;
  }
  return text;
}

void PrintInputHeader(std::ostream& out, const InputScan& input) {
  out << "Input " << input.input << ": " << PrintedText(input.capture) << ": ";
  // transportStreamId is set only when a PAT was read; without it the header says "no PAT", and
  // one more line below explains why.
  if (input.transportStreamId)
    out << "TS id " << *input.transportStreamId;
  else
    out << "no PAT";
  out << ", " << Counted(input.packets, "packet");
  // Packets flagged with transport_error_indicator are counted here, and the text states they took
  // no part in the timing or the rates.
  if (input.transportErrors > 0)
    out << " (" << input.transportErrors << " with transport_error_indicator set, left out of the timing and the rates)";
  out << ", " << TimingText(input) << ", "
      << Counted(input.damagedSections, "damaged section") << ", " << Counted(input.skippedBytes, "byte", " skipped");
  // PacketLayoutNote may return nothing to say about the stride; an empty note adds nothing to the
  // line.
  if (const std::string layout = PacketLayoutNote(input.packetStride); !layout.empty()) out << ", " << layout;
  out << ".\n";
  // With a PAT the header is done. Without one, the extra line tells whether no PAT came at all or
  // only some of its sections were missing.
  if (input.transportStreamId) return;
  if (input.patSectionsMissing.empty())
    out << "  No PAT came: every PID that carried packets is listed as unannounced.\n";
  else
    out << "  No whole PAT came: its " << SectionNumbersText(input.patSectionsMissing)
        << " never came; every PID that carried packets is listed as unannounced.\n";
}

void PrintStream(std::ostream& out, const InputScan& input, const ScannedStream& stream) {
  out << "    PID " << stream.pid << ": stream_type " << HexText(stream.streamType) << ' ' << KindName(stream.kind);
  // Language and subtitling type are printed only when the stream has them.
  if (!stream.language.empty()) out << ' ' << stream.language;
  if (stream.subtitlingType) out << " (subtitling type " << HexText(*stream.subtitlingType) << ')';
  out << ", " << RateText(input, stream.rate) << (stream.scrambled ? ", scrambled" : "") << '\n';
}

void PrintService(std::ostream& out, const InputScan& input, const ScannedService& service) {
  out << "  Service " << service.serviceId;
  if (service.inSdt)
    out << ' ' << Quoted(service.name) << " (provider " << Quoted(service.provider) << ')';
  else
    out << " (not in the SDT)";
  out << ": PMT " << service.pmtPid;
  // A service with no PMT has no PCR PID, rate or streams to show, so its line ends after the PMT
  // PID.
  if (!service.pmtFound) {
    out << ", no PMT came\n";
    return;
  }
  out << ", PCR " << service.pcrPid << ", " << RateText(input, service.rate) << ", "
      << (service.scrambled ? "scrambled" : "clear") << '\n';
  for (const ScannedStream& stream : service.streams) PrintStream(out, input, stream);
}

// Both lists are in PID order.
bool Unannounced(const InputScan& input, int pid) {
  // std::binary_search gives correct answers only on a sorted range; here that is
  // input.unannounced in ascending PID order.
  return std::binary_search(input.unannounced.begin(), input.unannounced.end(), pid);
}

// Gives null whenever the input is untimed, matching the "rate not measured" of the text form.
Json RateJson(const InputScan& input, int64_t rate) { return input.timed ? Json(rate) : Json(nullptr); }

Json StreamJson(const InputScan& input, const ScannedStream& stream) {
  // Values that are absent are written as null rather than left out, so every stream object
  // carries the same eight keys.
  return Json{{"pid", stream.pid},
              {"stream_type", stream.streamType},
              {"kind", KindName(stream.kind)},
              {"language", stream.language.empty() ? Json(nullptr) : Json(stream.language)},
              {"subtitling_type", stream.subtitlingType ? Json(*stream.subtitlingType) : Json(nullptr)},
              {"scrambled", stream.scrambled},
              {"bit_rate", RateJson(input, stream.rate.mean)},
              {"peak_bit_rate", RateJson(input, stream.rate.peak)}};
}

Json ServiceJson(const InputScan& input, const ScannedService& service) {
  Json streams = Json::array();
  for (const ScannedStream& stream : service.streams) streams.push_back(StreamJson(input, stream));
  // Name and provider are null for a service missing from the SDT. The PCR PID and both rates are
  // null when no PMT came, since they come from the PMT. Streams are always an array, empty
  // without a PMT.
  return Json{{"service_id", service.serviceId},
              {"name", service.inSdt ? Json(service.name) : Json(nullptr)},
              {"provider", service.inSdt ? Json(service.provider) : Json(nullptr)},
              {"pmt_pid", service.pmtPid},
              {"pmt_found", service.pmtFound},
              {"pcr_pid", service.pmtFound ? Json(service.pcrPid) : Json(nullptr)},
              {"scrambled", service.scrambled},
              {"bit_rate", service.pmtFound ? RateJson(input, service.rate.mean) : Json(nullptr)},
              {"peak_bit_rate", service.pmtFound ? RateJson(input, service.rate.peak) : Json(nullptr)},
              {"streams", std::move(streams)}};
}

Json PidJson(const InputScan& input, const ScannedPid& pid) {
  return Json{{"pid", pid.pid},
              {"packets", pid.packets},
              {"bit_rate", RateJson(input, pid.rate.mean)},
              {"peak_bit_rate", RateJson(input, pid.rate.peak)}};
}

// Gives the three timing states in the same order TimingText tests them: a given input rate,
// working PCR timing, or no timing.
std::string_view TimingName(const InputScan& input) {
  if (!input.timedByPcr) return "input-rate";
  return input.timed ? "pcr" : "none";
}

Json InputJson(const InputScan& input) {
  // pids lists every PID in input.pids. unannounced_pids repeats, in the same order and the same
  // form, those of them that input.unannounced also holds.
  Json services = Json::array(), pids = Json::array(), unannounced = Json::array();
  for (const ScannedService& service : input.services) services.push_back(ServiceJson(input, service));
  for (const ScannedPid& pid : input.pids) pids.push_back(PidJson(input, pid));
  for (const ScannedPid& pid : input.pids)
    if (Unannounced(input, pid.pid)) unannounced.push_back(PidJson(input, pid));
  // A negative clockPid means no PID was used as the clock and is written as null. seconds is null
  // when the input is untimed, and input_rate is set only when a rate was given instead of PCRs.
  return Json{{"input", input.input},
              {"file", input.capture},
              {"transport_stream_id", input.transportStreamId ? Json(*input.transportStreamId) : Json(nullptr)},
              {"pat_sections_missing", input.patSectionsMissing},
              {"packet_size", input.packetStride},
              {"timing", TimingName(input)},
              {"clock_pid", input.clockPid >= 0 ? Json(input.clockPid) : Json(nullptr)},
              {"input_rate", input.timedByPcr ? Json(nullptr) : Json(input.givenRate)},
              {"seconds", input.timed ? Json(Seconds(input)) : Json(nullptr)},
              {"packets", input.packets},
              {"transport_errors", input.transportErrors},
              {"damaged_sections", input.damagedSections},
              {"skipped_bytes", input.skippedBytes},
              {"services", std::move(services)},
              {"unannounced_pids", std::move(unannounced)},
              {"pids", std::move(pids)}};
}

}  // namespace

void PrintScanText(std::ostream& out, const ScanReport& report) {
  for (const InputScan& input : report.inputs) {
    PrintInputHeader(out, input);
    for (const ScannedService& service : input.services) PrintService(out, input, service);
    // The "none" line appears only for an empty list; otherwise there is one line per unannounced
    // PID, in input.pids order, with the reserved table name where there is one.
    if (input.unannounced.empty()) out << "  Unannounced PIDs: none\n";
    for (const ScannedPid& pid : input.pids) {
      if (!Unannounced(input, pid.pid)) continue;
      out << "  Unannounced PID " << pid.pid;
      if (const std::string_view name = ReservedPidName(pid.pid); !name.empty()) out << " (" << name << ')';
      out << ": " << RateText(input, pid.rate) << '\n';
    }
  }
}

void PrintScanJson(std::ostream& out, const ScanReport& report) {
  Json inputs = Json::array();
  for (const InputScan& input : report.inputs) inputs.push_back(InputJson(input));
  // The top level carries kScanFormatName and kScanJsonVersion beside the inputs array, which
  // holds one object per input in report order.
  const Json document{{"format", kScanFormatName}, {"version", kScanJsonVersion}, {"inputs", std::move(inputs)}};
  out << JsonText(document);
}
