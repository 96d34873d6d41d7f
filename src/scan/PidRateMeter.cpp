#include "scan/PidRateMeter.h"

#include <algorithm>
#include <cmath>

#include "image/TsHeader.h"
#include "preview/PreviewMux.h"
#include "ts/TsFields.h"

namespace {
constexpr int64_t kSecondTicks = kPcrClockHz;
// A constant-rate input's stretches: about a hundredth of a second each, so the part to read ends
// close to where it was asked to.
constexpr int64_t kConstantStretchesPerSecond = 100;
// The shortest run a PID's bursts are followed in; shorter stretches are joined up to it, which keeps
// a second's runs few however often the PCRs come.
constexpr int64_t kRunTicks = kSecondTicks / 100;

// The packets of one stretch kept in order: a second of the fastest input is 143,617. A stretch
// that would hold more ends where the rate found last puts it, once there is one.
constexpr std::size_t kMostOrderedPackets = std::size_t{1} << 20;
constexpr uint8_t kAdaptationFieldFlag = 0x20;  // in the header's fourth byte
// The slot of a packet with a transport error among the PIDs of a stretch: no PID's packet.
constexpr uint16_t kDamagedSlot = 0xFFFF;
}  // namespace

PidRateMeter::PidRateMeter(int64_t constantRate)
    : constantRate_(constantRate),
      constantStretch_(std::max<int64_t>(1, constantRate / kBitsPerPacket / kConstantStretchesPerSecond)) {
  secondEnd_ = kSecondTicks;
}

bool PidRateMeter::Count(std::span<const uint8_t> packet, int64_t untilTicks) {
  // Most packets carry no adaptation field, so no PCR, and end no stretch: they are counted at once.
  const bool mayEndStretch = constantRate_ > 0 || (packet[3] & kAdaptationFieldFlag) != 0 || StretchTooLong();
  if (const std::optional<int64_t> end = mayEndStretch ? StretchEnd(packet) : std::nullopt) {
    EndStretch(*end);
    if (untilTicks > 0 && stretchStart_ >= untilTicks) return false;
  }
  if (HasTransportError(packet)) {
    // A packet with a transport error holds its slot in the stream, but its PID cannot be trusted.
    if (stretchOrder_.size() < kMostOrderedPackets) stretchOrder_.push_back(kDamagedSlot);
    ++packets_;
    return true;
  }
  const auto pid = static_cast<uint16_t>(TsPid(packet));
  PidCount& count = pids_[pid];
  if (count.stretch++ == 0) inStretch_.push_back(pid);
  ++count.total;
  if (stretchOrder_.size() < kMostOrderedPackets) stretchOrder_.push_back(pid);
  ++packets_;
  return true;
}

std::optional<int64_t> PidRateMeter::StretchEnd(std::span<const uint8_t> packet) {
  if (constantRate_ > 0) {
    if (packets_ - stretchFirst_ < constantStretch_) return std::nullopt;
    return MulDiv(packets_, int64_t{kBitsPerPacket} * kPcrClockHz, constantRate_);
  }
  if (const std::optional<PcrTimeline::Reading> reading = clock_.Read(packet, packets_)) return reading->time;
  if (StretchTooLong()) return clock_.TimeAfterLast(packets_);
  return std::nullopt;
}

bool PidRateMeter::StretchTooLong() const {
  return clock_.timed() && packets_ - stretchFirst_ >= static_cast<int64_t>(kMostOrderedPackets);
}

void PidRateMeter::EndStretch(int64_t end) {
  end = std::max(end, stretchStart_);  // time never runs backwards
  if (end < secondEnd_)
    Spread(1.0);  // the whole stretch is in the bucket under way
  else if (static_cast<int64_t>(stretchOrder_.size()) == packets_ - stretchFirst_)
    PlaceInOrder(end);
  else
    SpreadEvenly(end);
  for (const uint16_t pid : inStretch_) {
    FollowBursts(pids_[pid], end);
    pids_[pid].stretch = 0;
  }
  inStretch_.clear();
  stretchOrder_.clear();
  stretchStart_ = end;
  stretchFirst_ = packets_;
  timedTicks_ = end;
}

void PidRateMeter::PlaceInOrder(int64_t end) {
  const auto n = static_cast<int64_t>(stretchOrder_.size());
  const int64_t length = end - stretchStart_;
  int64_t k = 0;
  while (k < n) {
    const int64_t at = stretchStart_ + k * length / n;
    if (at >= secondEnd_) {
      CloseSecondBefore(at);
      continue;
    }
    // The first packet at or after the bucket's end: the least k with k x length / n >= its offset.
    const int64_t next = std::min(n, ((secondEnd_ - stretchStart_) * n + length - 1) / length);
    for (; k < next; ++k) {
      const uint16_t pid = stretchOrder_[static_cast<std::size_t>(k)];
      if (pid == kDamagedSlot) continue;
      PidCount& count = pids_[pid];
      if (count.second == 0) inSecond_.push_back(pid);
      count.second += 1;
    }
  }
  if (end >= secondEnd_) CloseSecondBefore(end);
}

void PidRateMeter::SpreadEvenly(int64_t end) {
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

void PidRateMeter::CloseSecondBefore(int64_t time) {
  CloseSecond();
  // The seconds between hold no packet: no peak to raise.
  secondEnd_ = std::max(secondEnd_, (time / kSecondTicks + 1) * kSecondTicks);
}

void PidRateMeter::Finish() {
  if (constantRate_ > 0)
    EndStretch(MulDiv(packets_, int64_t{kBitsPerPacket} * kPcrClockHz, constantRate_));
  else if (clock_.timed())
    EndStretch(clock_.TimeAfterLast(packets_));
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
