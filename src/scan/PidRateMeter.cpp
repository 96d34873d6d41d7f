#include "scan/PidRateMeter.h"

#include <algorithm>
#include <cmath>

#include "image/TsHeader.h"
#include "preview/PreviewMux.h"
#include "ts/InputRate.h"
#include "ts/TsFields.h"

namespace {
constexpr int64_t kSecondTicks = kPcrClockHz;
// A constant-rate input's stretches: about a hundredth of a second each, so the part to read ends
// close to where it was asked to.
constexpr int64_t kConstantStretchesPerSecond = 100;
// The shortest run a PID's bursts are followed in; shorter stretches are joined up to it, which keeps
// a second's runs few however often the PCRs come.
constexpr int64_t kRunTicks = kSecondTicks / 100;

// a x b / c without the product overflowing (a >= 0, 0 <= b, c > 0, b x c below 2^63).
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return a / c * b + a % c * b / c; }

// The rate at which `packets` packets take `ticks` (> 0) of 27 MHz, in bit/s.
int64_t BitRate(int64_t packets, int64_t ticks) {
  return static_cast<int64_t>(static_cast<double>(packets) * kBitsPerPacket * kPcrClockHz / static_cast<double>(ticks));
}
}  // namespace

PidRateMeter::PidRateMeter(int64_t constantRate)
    : constantRate_(constantRate),
      constantStretch_(std::max<int64_t>(1, constantRate / kBitsPerPacket / kConstantStretchesPerSecond)) {
  secondEnd_ = kSecondTicks;
  if (constantRate_ > 0) {
    slopeTicks_ = int64_t{kBitsPerPacket} * kPcrClockHz;
    slopePackets_ = constantRate_;
  }
}

bool PidRateMeter::Count(std::span<const uint8_t> packet, int64_t untilTicks) {
  // A packet with a transport error holds its slot in the stream, but neither its PID nor its PCR
  // can be trusted.
  const bool damaged = HasTransportError(packet);
  const int pid = TsPid(packet);
  if (constantRate_ > 0) {
    if (packets_ - stretchFirst_ >= constantStretch_) {
      EndStretch(MulDiv(packets_, slopeTicks_, slopePackets_));
      stretchFirst_ = packets_;
      if (untilTicks > 0 && stretchStart_ >= untilTicks) return false;
    }
  } else if (!damaged && (packet[3] & 0x20) != 0 && (clockPid_ < 0 || clockPid_ == pid)) {
    if (const std::optional<int64_t> pcr = ReadPcr(packet)) {
      clockPid_ = pid;
      const int64_t before = stretchStart_;
      OnPcr(*pcr);
      if (untilTicks > 0 && stretchStart_ != before && stretchStart_ >= untilTicks) return false;
    }
  }
  if (damaged) {
    ++packets_;
    return true;
  }
  PidCount& count = pids_[static_cast<std::size_t>(pid)];
  if (count.stretch++ == 0) inStretch_.push_back(static_cast<uint16_t>(pid));
  ++count.total;
  ++packets_;
  return true;
}

void PidRateMeter::OnPcr(int64_t pcr) {
  const int64_t index = packets_;
  if (!anchored_) {
    anchored_ = true;
    anchorPcr_ = pcr;
    anchorIndex_ = index;
    return;
  }
  const int64_t packets = index - anchorIndex_;
  if (packets <= 0) return;
  const int64_t ticks = PcrDistance(anchorPcr_, pcr);
  const bool continues = PcrContinues(anchorPcr_, pcr);
  const bool accepted = continues && InputRateAccepted(BitRate(packets, ticks));
  if (continues && !accepted) refusedRate_ = BitRate(packets, ticks);
  anchorPcr_ = pcr;
  anchorIndex_ = index;
  if (!accepted) {
    // A jump in the clock, or a stretch at no rate an input runs at: bridged at the rate found
    // before; before any rate was found, the packets so far wait to be timed by the first one.
    if (slopePackets_ > 0) EndStretch(stretchStart_ + MulDiv(packets, slopeTicks_, slopePackets_));
    return;
  }
  // The first rate found times the packets before the first PCR too: packet 0 arrives at 0.
  const int64_t start = slopePackets_ > 0 ? stretchStart_ : MulDiv(index - packets, ticks, packets);
  slopeTicks_ = ticks;
  slopePackets_ = packets;
  EndStretch(start + ticks);
}

void PidRateMeter::EndStretch(int64_t end) {
  end = std::max(end, stretchStart_);  // time never runs backwards
  const int64_t length = end - stretchStart_;
  int64_t from = stretchStart_;
  for (;;) {
    const int64_t to = std::min(end, secondEnd_);
    Spread(length > 0 ? static_cast<double>(to - from) / static_cast<double>(length) : 1.0);
    from = to;
    if (to == secondEnd_) {
      CloseSecond();
      // The whole seconds further on in the stretch each hold the same share: one is folded for all.
      if (const int64_t whole = (end - from) / kSecondTicks; whole > 0) {
        Spread(static_cast<double>(kSecondTicks) / static_cast<double>(length));
        CloseSecond();
        secondEnd_ += (whole - 1) * kSecondTicks;
        from += whole * kSecondTicks;
      }
    }
    if (from >= end) break;
  }
  for (const uint16_t pid : inStretch_) {
    FollowBursts(pids_[pid], end);
    pids_[pid].stretch = 0;
  }
  inStretch_.clear();
  stretchStart_ = end;
  timedTicks_ = end;
}

void PidRateMeter::Spread(double share) {
  if (share <= 0) return;
  for (const uint16_t pid : inStretch_) {
    PidCount& count = pids_[pid];
    if (count.second == 0) inSecond_.push_back(pid);
    count.second += share * count.stretch;
  }
}

// A PID sent on its own at rate R waits at most the longest wait when every span of it, from t0 to
// t1, carries no more than R x (t1 - t0 + longest wait); the spans ending here are checked, spans
// longer than a second are the peak's.
void PidRateMeter::FollowBursts(PidCount& count, int64_t end) {
  std::vector<Run>& runs = count.runs;
  if (!runs.empty() && end - runs.back().start <= kRunTicks) {
    runs.back().end = end;
    runs.back().packets += count.stretch;
  } else {
    runs.push_back({stretchStart_, end, count.stretch});
  }
  const auto kept = std::ranges::find_if(runs, [end](const Run& run) { return end - run.start <= kSecondTicks; });
  runs.erase(runs.begin(), std::min(kept, runs.end() - 1));
  int64_t packets = 0;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    packets += run->packets;
    const double span = static_cast<double>(end - run->start + kLongestWaitTicks);
    count.carried = std::max(count.carried, static_cast<double>(packets) * kSecondTicks / span);
  }
}

void PidRateMeter::CloseSecond() {
  for (auto& [key, group] : groups_) {
    double sum = 0;
    for (const int pid : group.pids) sum += pids_[static_cast<std::size_t>(pid)].second;
    group.peak = std::max(group.peak, sum);
  }
  for (const uint16_t pid : inSecond_) {
    PidCount& count = pids_[pid];
    count.peak = std::max(count.peak, count.second);
    count.second = 0;
  }
  inSecond_.clear();
  secondEnd_ += kSecondTicks;
  wholeSecond_ = true;
}

void PidRateMeter::Finish() {
  if (slopePackets_ == 0) return;
  if (constantRate_ > 0)
    EndStretch(MulDiv(packets_, slopeTicks_, slopePackets_));
  else
    EndStretch(stretchStart_ + MulDiv(packets_ - anchorIndex_, slopeTicks_, slopePackets_));
}

void PidRateMeter::FollowGroup(int key, std::vector<int> pids) { groups_[key].pids = std::move(pids); }

int64_t PidRateMeter::Mean(int64_t packets) const {
  if (timedTicks_ <= 0) return 0;
  return std::llround(static_cast<double>(packets) * kBitsPerPacket * kPcrClockHz / static_cast<double>(timedTicks_));
}

int64_t PidRateMeter::Peak(double packetsPerSecond, int64_t mean) const {
  if (!wholeSecond_) return mean;
  return std::max<int64_t>(mean, std::llround(packetsPerSecond * kBitsPerPacket));
}

MeasuredRate PidRateMeter::RateOf(int pid) const {
  const PidCount& count = pids_[static_cast<std::size_t>(pid)];
  const int64_t mean = Mean(count.total);
  return {mean, Peak(count.peak, mean), std::llround(count.carried * kBitsPerPacket)};
}

MeasuredRate PidRateMeter::GroupRate(int key, int64_t packets) const {
  const int64_t mean = Mean(packets);
  const auto group = groups_.find(key);
  return {mean, Peak(group != groups_.end() ? group->second.peak : 0, mean)};
}
