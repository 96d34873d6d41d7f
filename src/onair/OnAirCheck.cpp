#include "onair/OnAirCheck.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "check/OutputPidUses.h"
#include "config/Pacing.h"
#include "image/PsiSection.h"
#include "onair/PidPlaces.h"
#include "onair/TableFindings.h"
#include "onair/TableSections.h"
#include "onair/Tr101290Monitor.h"
#include "ts/PacketClock.h"
#include "ts/PsiTables.h"
#include "ts/SectionReader.h"

namespace {

// Sections kept from the air: far more than the device's tables hold, so a stream full of foreign
// tables cannot grow the check's memory.
constexpr std::size_t kMostSectionsKept = 1024;

constexpr std::string_view kPidSilent = "pid-silent";
constexpr std::string_view kPidLeak = "pid-leak";
constexpr std::string_view kOutputRate = "output-rate";
constexpr std::string_view kRateNotMeasured = "rate-not-measured";

std::string RateText(double rate) { return std::to_string(std::llround(rate)) + " bit/s"; }

// The PIDs whose PES must carry a PTS every 700 ms: the programs' video and audio.
std::vector<int> VideoAndAudioPids(const MuxConfig& cfg) {
  std::vector<int> pids;
  for (const OutputPidUse& use : OutputPidUses(cfg))
    if (use.kind == UseKind::Video || use.kind == UseKind::Audio) pids.push_back(use.pidOut);
  return pids;
}

}  // namespace

struct OnAirExpectation {
  explicit OnAirExpectation(const MuxConfig& config)
      : cfg(config),
        places(config),
        rate(BitRateFromPacing(ActivePacing(config))),
        ptsPids(VideoAndAudioPids(config)),
        sections(ExpectedSections(config)) {
    for (int k = 0; k < StoredProgramCount(config); ++k)
      if (!config.A.Programs[k].GeneratePmt) passedPmtPids.insert(config.A.PmtPidOfProgram[k]);
  }

  MuxConfig cfg;
  PidPlaces places;
  int64_t rate;
  std::vector<int> ptsPids;
  SectionMap sections;
  std::set<int> passedPmtPids;
};

std::shared_ptr<const OnAirExpectation> ExpectOnAir(const MuxConfig& cfg) {
  return std::make_shared<const OnAirExpectation>(cfg);
}

struct OnAirCheck::State {
  explicit State(std::shared_ptr<const OnAirExpectation> expecting)
      : expectation(std::move(expecting)),
        cfg(expectation->cfg),
        places(expectation->places),
        rate(expectation->rate),
        clock(rate),
        monitor(expectation->ptsPids, kPidSilenceLimitSeconds * kPcrClockHz),
        expected(expectation->sections),
        passedPmtPids(expectation->passedPmtPids),
        readers(kPidCount),
        packetsPerPid(kPidCount) {
    for (int pid : {int{kPatPid}, int{kNitPid}, int{kSdtPid}}) Read(pid);
    for (const auto& [key, bytes] : expected) Read(key.pid);
  }

  void Read(int pid) {
    if (pid >= 0 && pid < static_cast<int>(kPidCount) && !readers[pid]) readers[pid] = std::make_unique<SectionReader>();
  }

  // Takes the source's count of bytes passed over so far: those since the last look take the
  // packet slots they fill. Gives how many there were.
  int64_t PassOver(int64_t skippedBytes) {
    const int64_t now = skippedBytes - skipped;
    if (now <= 0) return 0;
    skipped = skippedBytes;
    for (int64_t i = 0; i < now; i += static_cast<int64_t>(kPacketSize)) {
      ++slots;
      clock.Advance();
    }
    return now;
  }

  void OnSection(int pid, std::span<const uint8_t> section) {
    monitor.Section(pid, section[0], time);
    if (pid == kPatPid && section[0] == kPatTableId) {
      if (const auto pat = ReadPatSection(section))
        for (const PatEntry& entry : pat->entries) {
          Read(entry.pid);
          if (entry.programNumber != 0) monitor.PmtPidNamed(entry.pid, time);
        }
    } else if (section[0] == kPmtTableId) {
      if (const auto pmt = ReadPmtSection(section))
        for (const PmtStream& stream : pmt->streams) monitor.StreamPidNamed(stream.pid);
    }
    const SectionKey key = KeyOf(pid, section);
    if (onAir.size() < kMostSectionsKept || onAir.count(key)) onAir[key].assign(section.begin(), section.end());
  }

  std::shared_ptr<const OnAirExpectation> expectation;
  const MuxConfig& cfg;
  const PidPlaces& places;
  int64_t rate;
  PacketClock clock;  // the time of slot `slots` at the configured rate
  Tr101290Monitor monitor;
  const SectionMap& expected;
  SectionMap onAir;
  const std::set<int>& passedPmtPids;
  std::vector<std::unique_ptr<SectionReader>> readers;
  std::vector<int64_t> packetsPerPid;
  int64_t packets = 0;
  int64_t skipped = 0;
  int64_t slots = 0;  // packets and the packet slots of the bytes skipped
  int64_t ticks = 0;  // the stream time of the last packet: its arrival, or for a capture its slot's time
  MonitorTime time{0};  // the last packet's on both clocks, for the monitor
  bool live = false;
  bool finished = false;
};

OnAirCheck::OnAirCheck(const MuxConfig& cfg) : OnAirCheck(ExpectOnAir(cfg)) {}
OnAirCheck::OnAirCheck(std::shared_ptr<const OnAirExpectation> expectation)
    : state_(std::make_unique<State>(std::move(expectation))) {}
OnAirCheck::~OnAirCheck() = default;

int64_t OnAirCheck::now() const { return state_->ticks; }

void OnAirCheck::Push(std::span<const uint8_t> packets, std::optional<int64_t> arrival, int64_t skippedBytes) {
  State& s = *state_;
  const int64_t skippedNow = s.PassOver(skippedBytes);
  s.live = arrival.has_value();
  if (skippedNow > 0) s.monitor.Skipped(skippedNow, {s.clock.now(), arrival.value_or(s.clock.now())});
  for (std::size_t at = 0; at < packets.size(); at += kPacketSize) {
    const auto packet = packets.subspan(at, kPacketSize);
    s.ticks = arrival.value_or(s.clock.now());
    s.time = {s.clock.now(), s.ticks};
    // The monitor first: no store between reads the packet's PID bytes once.
    const int pid = TsPid(packet);
    const bool readOn = s.monitor.Packet(packet, s.slots, s.time);
    ++s.packets;
    ++s.packetsPerPid[pid];
    ++s.slots;
    s.clock.Advance();
    if (readOn && s.readers[pid]) {
      SectionReader& reader = *s.readers[pid];
      const int64_t damagedBefore = reader.damaged();
      reader.Push(packet, [&s, pid](std::span<const uint8_t> section) { s.OnSection(pid, section); });
      if (reader.damaged() > damagedBefore) s.monitor.DamagedSection(pid, s.time);
    }
  }
}

void OnAirCheck::Ended(int64_t skippedBytes) {
  State& s = *state_;
  const int64_t after = s.PassOver(skippedBytes);
  if (after <= 0) return;
  s.ticks = s.clock.now();
  // Less than a packet after the last one is a packet the capture's end cut short: its sync byte
  // came where it should.
  if (after >= static_cast<int64_t>(kPacketSize)) s.monitor.Skipped(after, s.ticks);
}

void OnAirCheck::Lost(int64_t packets) {
  State& s = *state_;
  for (int64_t i = 0; i < packets; ++i) {
    ++s.slots;
    s.clock.Advance();
  }
}

void OnAirCheck::Finish() {
  if (state_->finished) return;
  state_->finished = true;
  state_->monitor.Finish(state_->time);
}

namespace {

// The rate the PCRs give: of the PID whose PCRs span longest, among the PCRs the device restamps
// when there are any (passed PCRs carry their input's timing and its jitter).
std::optional<std::pair<int, PcrSpan>> RateSpan(const MuxConfig& cfg, const std::map<int, PcrSpan>& spans) {
  std::set<int> restamped;
  for (int k = 0; k < StoredProgramCount(cfg); ++k)
    if (cfg.A.Programs[k].PcrAdjust) restamped.insert(cfg.A.Programs[k].PcrPidOut);
  std::optional<std::pair<int, PcrSpan>> best;
  for (const bool restampedOnly : {true, false}) {
    for (const auto& [pid, span] : spans)
      if ((!restampedOnly || restamped.count(pid)) && span.ticks > 0 && (!best || span.ticks > best->second.ticks))
        best = {pid, span};
    if (best) break;
  }
  return best;
}

Finding PidFinding(const PidPlace& place, std::string_view code, int pid, std::string message) {
  Finding f;
  f.code = code;
  f.programs = place.programs;
  f.ghostEntries = place.ghostEntries;
  f.pid = pid;
  f.message = place.label + ": " + std::move(message);
  return f;
}

}  // namespace

OnAirReport OnAirCheck::Report() const {
  const State& s = *state_;
  OnAirReport report;
  report.ticks = s.ticks;
  report.packets = s.packets;
  report.skippedBytes = s.skipped;
  report.configuredRate = s.rate;
  report.interim = !s.finished;
  report.indicators = s.monitor.totals();
  report.worstPcrOffsetNs = s.monitor.worstPcrOffsetTicks() * 1e9 / kPcrClockHz;

  std::vector<Finding> findings = TableFindings(s.cfg, s.expected, s.onAir, s.passedPmtPids, report.matches);

  // The output rate, and the rate every PID's share of the packets gives it.
  const auto span = RateSpan(s.cfg, s.monitor.pcrSpans());
  if (span) {
    const auto& [pid, pcrs] = *span;
    const double measured = static_cast<double>(pcrs.slots) * kBitsPerPacket * kPcrClockHz / static_cast<double>(pcrs.ticks);
    // The clock's own tolerance, and what the PCRs' inaccuracy at both ends of the span makes of it.
    report.rateTolerance = static_cast<double>(s.rate) *
                           (kClockTolerancePpm * 1e-6 + (2 * pcrs.worstOffsetTicks + 2) / static_cast<double>(pcrs.ticks));
    report.measuredRate = measured;
    const std::string line = "the output runs at " + RateText(measured) + " (PCRs of PID " + std::to_string(pid) +
                             "), the configuration's effective rate is " + RateText(static_cast<double>(s.rate)) +
                             " +-" + RateText(report.rateTolerance);
    if (std::fabs(measured - static_cast<double>(s.rate)) > report.rateTolerance) {
      Finding f;
      f.code = kOutputRate;
      f.message = line;
      findings.push_back(std::move(f));
    } else {
      report.matches.push_back(line);
    }
  } else {
    Finding f;
    f.severity = Severity::Warning;
    f.code = kRateNotMeasured;
    f.message = "the output rate is not measured: no PID carried two PCRs of one clock";
    findings.push_back(std::move(f));
  }
  const double slots = static_cast<double>(std::max<int64_t>(s.slots, 1));
  const double baseRate = report.measuredRate ? *report.measuredRate
                          : s.live && s.ticks > 0 ? static_cast<double>(s.slots) * kBitsPerPacket * kPcrClockHz / static_cast<double>(s.ticks)
                                                  : static_cast<double>(s.rate);
  const auto rateOf = [&](int pid) { return static_cast<double>(s.packetsPerPid[pid]) / slots * baseRate; };

  // Every stream the configuration sends carries packets; nothing else does.
  int silent = 0;
  for (int pid : s.places.streamPids())
    if (s.packetsPerPid[pid] == 0) {
      findings.push_back(PidFinding(s.places.Of(pid), kPidSilent, pid, "no packets on air"));
      ++silent;
    }
  if (silent == 0 && !s.places.streamPids().empty())
    report.matches.push_back("every configured PID carries packets (" + std::to_string(s.places.streamPids().size()) + " PIDs)");
  int leaks = 0;
  for (int pid = 0; pid < static_cast<int>(kPidCount); ++pid) {
    if (s.packetsPerPid[pid] == 0) continue;
    PidPlace place = s.places.Of(pid);
    const bool passedPmt = s.passedPmtPids.count(pid) > 0;
    if (!place.configured && !passedPmt) {
      findings.push_back(PidFinding(place, kPidLeak, pid, "on air at " + RateText(rateOf(pid)) + ", the configuration sends nothing there"));
      ++leaks;
      place.label += ", not configured";
    }
    report.pids.push_back({pid, place.label, s.packetsPerPid[pid], rateOf(pid)});
  }
  if (leaks == 0) report.matches.push_back("no PID on air outside the configuration");

  // The indicators, one finding for each PID (or the stream as a whole) they fired on.
  for (const auto& [which, tally] : s.monitor.perPid()) {
    const auto& [indicator, pid] = which;
    const IndicatorInfo& info = InfoOf(indicator);
    const PidPlace place = pid < 0 ? PidPlace{"the stream", {}, {}, true} : s.places.Of(pid);
    std::string message = std::string(info.number) + " " + std::string(info.name) + " " + std::to_string(tally.count) +
                          (tally.count == 1 ? " time" : " times") + ", first at " + SecondsText(tally.firstTicks) +
                          ", last at " + SecondsText(tally.lastTicks);
    Finding f = PidFinding(place, info.code, pid, std::move(message));
    if (pid < 0) f.pid.reset();
    findings.push_back(std::move(f));
  }
  std::stable_partition(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::Error; });
  report.findings = std::move(findings);
  return report;
}
