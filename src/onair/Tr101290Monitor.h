#pragma once
// ETSI TR 101 290's priority 1 and 2 indicators measured on a stream packet by packet: each firing
// counted with its time, for the stream as a whole and per PID. What the tables say (which PIDs are
// PMTs, which streams a PMT names) is handed in by the caller, which reads the sections.
//
// Two clocks. The device sends at a constant rate, so the gaps it controls (between PATs, PMTs, PCRs
// and PTSs) are judged on the stream's own clock: a packet's slot at the configured rate. A busy
// receiver, or a network that delays some datagrams, moves arrival times but not the stream's
// clock. Silence (a PID that stops) is judged on arrival, which alone shows how long nothing came.
// Every firing is told at arrival, as the operator saw it. A capture's two clocks are one.

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "onair/OnAirReport.h"
#include "image/PsiSection.h"
#include "image/TsHeader.h"
#include "onair/PcrLine.h"
#include "ts/TsFields.h"

inline constexpr int64_t kPatPmtLimitTicks = kPcrClockHz / 2;            // 1.3, 1.5: 0.5 s
inline constexpr int64_t kPcrRepetitionLimitTicks = kPcrClockHz / 25;     // 2.3a: 40 ms
inline constexpr int64_t kPcrDiscontinuityLimitTicks = kPcrClockHz / 10;  // 2.3b: 100 ms
inline constexpr int64_t kPtsLimitTicks = kPcrClockHz * 7 / 10;           // 2.5: 700 ms

struct MonitorTime {
  MonitorTime(int64_t streamTicks, int64_t arrivalTicks) : stream(streamTicks), arrival(arrivalTicks) {}
  MonitorTime(int64_t ticks) : MonitorTime(ticks, ticks) {}  // NOLINT: a capture's clocks are one
  int64_t stream;   // 27 MHz ticks on the stream's own clock
  int64_t arrival;  // 27 MHz ticks since the first packet arrived
};

// What the PCRs of one PID tell of the stream's rate: packet slots and PCR ticks between the first
// and the last PCR of each run without a discontinuity, added up.
struct PcrSpan {
  int64_t slots = 0;
  int64_t ticks = 0;
  double worstOffsetTicks = 0;  // of its PCRs from their line
};

class Tr101290Monitor {
 public:
  // `ptsPids` the PIDs whose PES must carry a PTS every 700 ms (video and audio); `pidSilenceTicks`
  // PID_error's period.
  Tr101290Monitor(std::vector<int> ptsPids, int64_t pidSilenceTicks);

  // Bytes the source passed over before the next packet (a sync byte missing there).
  void Skipped(int64_t bytes, MonitorTime time);
  // A packet in slot `slot` of the stream at `time`; false when it is not to be read further (its
  // transport_error_indicator is set, or it repeats the one before). Inline: it runs for every
  // packet, and what is rare goes out of line.
  inline bool Packet(std::span<const uint8_t> packet, int64_t slot, MonitorTime time);
  // A whole section on `pid`, or one whose CRC failed.
  void Section(int pid, uint8_t tableId, MonitorTime time);
  void DamagedSection(int pid, MonitorTime time);
  // The PAT names `pid` as a PMT; a PMT names `pid` as one of its streams.
  void PmtPidNamed(int pid, MonitorTime time);
  void StreamPidNamed(int pid);
  // Counts the intervals still open at `time`, the stream's end, and judges the last PCRs.
  void Finish(MonitorTime time);

  const std::array<IndicatorTally, kIndicatorCount>& totals() const { return totals_; }
  // By indicator and PID (-1: the stream as a whole).
  const std::map<std::pair<Indicator, int>, IndicatorTally>& perPid() const { return perPid_; }
  const std::map<int, PcrSpan>& pcrSpans() const { return spans_; }
  double worstPcrOffsetTicks() const { return worstPcrOffset_; }

 private:
  struct PidState {
    int lastCc = -1;
    bool repeated = false;  // the last packet repeated the one before it
    int64_t lastSeen = -1;   // arrival
    bool pmt = false;        // named by the PAT
    int64_t lastPmt = 0;     // the PMT's last section, or when the PAT named it (stream clock)
    bool stream = false;     // named by a PMT
    bool pts = false;        // its PES must carry PTSs
    int64_t lastPts = -1;    // stream clock
  };
  struct PcrTrack {
    int64_t lastPcr = 0;
    int64_t lastStream = 0;  // the last PCR's time on the stream's clock
    int64_t lastSlot = 0;
    int64_t runPcr = 0;  // the last PCR, unwrapped from the run's first
    int64_t runFirstSlot = 0;
    PcrLine line;
  };

  static constexpr uint8_t kAdaptationField = 0x20;
  static constexpr uint8_t kDiscontinuityIndicator = 0x80;

  void Fire(Indicator indicator, int pid, int64_t arrival);
  inline void Continuity(int pid, std::span<const uint8_t> p, bool discontinuity, int64_t arrival);
  // The PCR and the PTS a packet may carry: behind an adaptation field, or at a PES's start.
  void Timing(int pid, std::span<const uint8_t> p, bool discontinuity, int64_t slot, MonitorTime time);
  void PcrJudged(int pid, int64_t arrival, double offset);
  void Pcr(int pid, int64_t pcr, bool discontinuity, int64_t slot, MonitorTime time);
  void EndRun(int pid, PcrTrack& track);
  void Pts(int pid, std::span<const uint8_t> p, std::size_t payloadAt, MonitorTime time);

  int64_t pidSilenceTicks_;
  std::vector<PidState> pids_;
  int64_t lastPat_ = 0;  // stream clock
  std::map<int, PcrTrack> pcrs_;
  std::map<int, PcrSpan> spans_;
  double worstPcrOffset_ = 0;
  std::array<IndicatorTally, kIndicatorCount> totals_{};
  std::map<std::pair<Indicator, int>, IndicatorTally> perPid_;
};

bool Tr101290Monitor::Packet(std::span<const uint8_t> p, int64_t slot, MonitorTime time) {
  const int pid = TsPid(p);
  const int64_t arrival = time.arrival;
  if (HasTransportError(p)) {
    // One fault, one finding: the packet's counter cannot be trusted, so its PID's count starts
    // again at its next packet rather than fire a continuity error for the packet this one was.
    Fire(Indicator::Transport, pid, arrival);
    pids_[pid].lastCc = -1;
    pids_[pid].repeated = false;
    return false;
  }
  PidState& state = pids_[pid];
  const bool scrambled = (p[3] & 0xC0) != 0;
  if (scrambled && pid == kPatPid) Fire(Indicator::Pat, pid, arrival);
  if (scrambled && state.pmt) Fire(Indicator::Pmt, pid, arrival);
  if (state.stream && state.lastSeen >= 0 && arrival - state.lastSeen > pidSilenceTicks_) Fire(Indicator::Pid, pid, arrival);
  state.lastSeen = arrival;

  const bool adaptation = (p[3] & kAdaptationField) != 0 && p[4] > 0;
  const bool discontinuity = adaptation && (p[5] & kDiscontinuityIndicator) != 0;
  if (pid != kNullPid) Continuity(pid, p, discontinuity, arrival);
  if (state.repeated) return false;
  if (adaptation || (state.pts && HasPayload(p) && (p[1] & kUnitStart))) Timing(pid, p, discontinuity, slot, time);
  return true;
}

void Tr101290Monitor::Continuity(int pid, std::span<const uint8_t> p, bool discontinuity, int64_t arrival) {
  PidState& state = pids_[pid];
  const int cc = p[3] & 0x0F;
  const int last = state.lastCc;
  const bool wasRepeated = state.repeated;
  state.lastCc = cc;
  state.repeated = false;
  if (last < 0 || discontinuity) return;
  if (!HasPayload(p)) {
    // Packets without payload keep the counter.
    if (cc != last) Fire(Indicator::Continuity, pid, arrival);
    return;
  }
  if (cc == ((last + 1) & 0x0F)) return;
  // A packet may be sent twice in a row; a third time, or any other counter, is an error.
  if (cc == last && !wasRepeated) {
    state.repeated = true;
    return;
  }
  Fire(Indicator::Continuity, pid, arrival);
}
