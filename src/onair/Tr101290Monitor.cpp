/*
 * Packet screens each packet for transport errors, scrambled PAT or PMT, silence and continuity,
 * then hands adaptation fields and PES starts to Timing unless the packet is a repeat. Each PID's
 * PCRs form runs broken by jumps or signalled discontinuities, fitted on a PcrLine whose offsets
 * feed PCR accuracy, the worst offset and the per-PID spans. Sections and PAT or PMT naming come
 * from the caller. Finish must come last: it fires open intervals and closes every run.
 */
#include "onair/Tr101290Monitor.h"

#include <cmath>

#include "image/DevicePacket.h"
#include "image/PsiSection.h"

namespace {

constexpr uint8_t kPtsPresent = 0x80;

// PES streams without the optional header that carries a PTS (ISO/IEC 13818-1, table 2-21).
bool WithoutPesHeader(uint8_t streamId) {
  switch (streamId) {
    // These stream_ids carry no optional PES header, hence no PTS flag to read.
    case 0xBC: case 0xBE: case 0xBF: case 0xF0: case 0xF1: case 0xF2: case 0xF8: case 0xFF: return true;
    default: return false;
  }
}

}  // namespace

Tr101290Monitor::Tr101290Monitor(std::vector<int> ptsPids, int64_t pidSilenceTicks)
    : pidSilenceTicks_(pidSilenceTicks), pids_(kPidCount) {
  // PIDs outside the range are dropped; pids_ is indexed directly by PID.
  for (int pid : ptsPids)
    if (pid >= 0 && pid < static_cast<int>(kPidCount)) pids_[pid].pts = true;
}

void Tr101290Monitor::Fire(Indicator indicator, int pid, int64_t arrival) {
  totals_[static_cast<int>(indicator)].Add(arrival);
  perPid_[{indicator, pid}].Add(arrival);
}

void Tr101290Monitor::Skipped(int64_t bytes, MonitorTime time) {
  // The reader resynchronises on five sync bytes in a row; two or more packets' worth lost is a
  // loss of sync, less a sync byte that was not one.
  Fire(Indicator::SyncByte, -1, time.arrival);
  // Fewer than 2 × kPacketSize skipped bytes fire only SyncByte; that many or more also fire
  // TsSyncLoss.
  if (bytes >= 2 * static_cast<int64_t>(kPacketSize)) Fire(Indicator::TsSyncLoss, -1, time.arrival);
}

void Tr101290Monitor::Timing(int pid, std::span<const uint8_t> p, bool discontinuity, int64_t slot, MonitorTime time) {
  // Most packets carry no adaptation field: the PCR is looked for only behind one.
  if ((p[3] & kAdaptationField) != 0 && p[4] > 0)
    if (const auto pcr = ReadPcr(p)) Pcr(pid, *pcr, discontinuity, slot, time);
  if (pids_[pid].pts && HasPayload(p) && (p[1] & kUnitStart)) {
    const std::size_t payloadAt = kTsHeaderSize + ((p[3] & kAdaptationField) ? 1 + std::size_t{p[4]} : 0);
    Pts(pid, p, payloadAt, time);
  }
}

void Tr101290Monitor::PcrJudged(int pid, int64_t arrival, double offset) {
  // Offset is in PCR ticks, so at 27 MHz an offset of 27 ticks is 1000 ns.
  if (std::fabs(offset) * 1e9 / kPcrClockHz > kPcrAccuracyLimitNs) Fire(Indicator::PcrAccuracy, pid, arrival);
  worstPcrOffset_ = std::max(worstPcrOffset_, std::fabs(offset));
  spans_[pid].worstOffsetTicks = std::max(spans_[pid].worstOffsetTicks, std::fabs(offset));
}

void Tr101290Monitor::Pcr(int pid, int64_t pcr, bool discontinuity, int64_t slot, MonitorTime time) {
  const auto judged = [this, pid](int64_t at, double offset) { PcrJudged(pid, at, offset); };
  // A PID's first PCR only starts its track; repetition and jumps need an earlier one.
  const auto [found, first] = pcrs_.try_emplace(pid);
  PcrTrack& track = found->second;
  bool newRun = first;
  if (!first) {
    if (time.stream - track.lastStream > kPcrRepetitionLimitTicks) Fire(Indicator::PcrRepetition, pid, time.arrival);
    const int64_t step = PcrDistance(track.lastPcr, pcr);
    // A backward step or one over 100 ms breaks the run, but only an unsignalled break fires.
    const bool jumped = step < 0 || step > kPcrDiscontinuityLimitTicks;
    if (jumped && !discontinuity) Fire(Indicator::PcrDiscontinuity, pid, time.arrival);
    newRun = jumped || discontinuity;
    if (newRun) {
      // The old run goes into the span and its line is closed, judging its last PCRs, before
      // runPcr restarts from zero.
      EndRun(pid, track);
      track.line.Close(judged);
    } else {
      track.runPcr += step;
    }
  }
  if (newRun) track.runFirstSlot = slot;
  track.lastPcr = pcr;
  track.lastStream = time.stream;
  track.lastSlot = slot;
  track.line.Add(slot, track.runPcr, time.arrival, judged);
}

void Tr101290Monitor::EndRun(int pid, PcrTrack& track) {
  PcrSpan& span = spans_[pid];
  // A run whose first PCR was in slot 100 and last in slot 1100 adds 1000 slots.
  span.slots += track.lastSlot - track.runFirstSlot;
  span.ticks += track.runPcr;
  track.runPcr = 0;
}

void Tr101290Monitor::Pts(int pid, std::span<const uint8_t> p, std::size_t payloadAt, MonitorTime time) {
  // packet_start_code_prefix, stream_id, PES_packet_length, two flag bytes.
  if (payloadAt + 9 > p.size() || p[payloadAt] != 0 || p[payloadAt + 1] != 0 || p[payloadAt + 2] != 1) return;
  // Byte 7 of the PES header holds the PTS flag in its top bit.
  if (WithoutPesHeader(p[payloadAt + 3]) || !(p[payloadAt + 7] & kPtsPresent)) return;
  PidState& state = pids_[pid];
  // A lastPts of -1 means no PTS yet, so the first one only starts the interval.
  if (state.lastPts >= 0 && time.stream - state.lastPts > kPtsLimitTicks) Fire(Indicator::Pts, pid, time.arrival);
  state.lastPts = time.stream;
}

void Tr101290Monitor::Section(int pid, uint8_t tableId, MonitorTime time) {
  if (pid == kPatPid) {
    // Any other table on PID 0 fires at once and leaves the PAT's time unchanged.
    if (tableId != kPatTableId) {
      Fire(Indicator::Pat, pid, time.arrival);
      return;
    }
    // lastPat_ starts at 0, so no PAT within the first half second fires.
    if (time.stream - lastPat_ > kPatPmtLimitTicks) Fire(Indicator::Pat, pid, time.arrival);
    lastPat_ = time.stream;
    return;
  }
  PidState& state = pids_[pid];
  if (!state.pmt || tableId != kPmtTableId) return;
  if (time.stream - state.lastPmt > kPatPmtLimitTicks) Fire(Indicator::Pmt, pid, time.arrival);
  state.lastPmt = time.stream;
}

void Tr101290Monitor::DamagedSection(int pid, MonitorTime time) { Fire(Indicator::Crc, pid, time.arrival); }

void Tr101290Monitor::PmtPidNamed(int pid, MonitorTime time) {
  PidState& state = pids_[pid];
  // Naming a PID again leaves its interval running; the first naming starts it.
  if (state.pmt) return;
  state.pmt = true;
  state.lastPmt = time.stream;
}

void Tr101290Monitor::StreamPidNamed(int pid) { pids_[pid].stream = true; }

void Tr101290Monitor::Finish(MonitorTime time) {
  if (time.stream - lastPat_ > kPatPmtLimitTicks) Fire(Indicator::Pat, kPatPid, time.arrival);
  for (int pid = 0; pid < static_cast<int>(kPidCount); ++pid) {
    const PidState& state = pids_[pid];
    if (state.pmt && time.stream - state.lastPmt > kPatPmtLimitTicks) Fire(Indicator::Pmt, pid, time.arrival);
    // Only a PID seen at least once can be silent.
    if (state.stream && state.lastSeen >= 0 && time.arrival - state.lastSeen > pidSilenceTicks_) Fire(Indicator::Pid, pid, time.arrival);
  }
  for (auto& [pid, track] : pcrs_) {
    EndRun(pid, track);
    const int judgedPid = pid;
    track.line.Close([this, judgedPid](int64_t at, double offset) { PcrJudged(judgedPid, at, offset); });
  }
}
