#include "preview/TimedInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// How many packets may wait for the next PCR before they are timed at the rate found before.
constexpr int64_t kMostUntimedPackets = 65536;
}  // namespace

TimedInput::TimedInput(const std::filesystem::path& path, const std::vector<MapEntry>& map, int64_t constantRate,
                       std::function<bool()> afterBlock)
    : reader_(path, std::move(afterBlock)) {
  outputPidOf_.fill(-1);
  // The first entry for a PID decides, as a lookup in the map finds it first.
  for (auto it = map.rbegin(); it != map.rend(); ++it)
    if (it->pidIn >= 0 && it->pidIn < static_cast<int16_t>(outputPidOf_.size()))
      outputPidOf_[static_cast<std::size_t>(it->pidIn)] = it->pidOut;
  if (constantRate > 0) constantClock_.emplace(constantRate);
}

const TimedPacket* TimedInput::ReadUntilTimed() {
  while (timedEnd_ == held_.front() && timingError_.empty()) {
    if (!ReadOne()) {
      if (!ended_) TimeAll();
      ended_ = true;
      if (timedEnd_ == held_.front()) break;
    }
  }
  return timedEnd_ != held_.front() ? &held_[held_.front()] : nullptr;
}

bool TimedInput::ReadOne() {
  if (ended_) return false;
  const std::span<const uint8_t> packet = reader_.Next();
  if (packet.empty()) return false;
  const int64_t index = count_++;
  const int pid = TsPid(packet);
  const int16_t outputPid = outputPidOf_[static_cast<std::size_t>(pid)];
  if (outputPid >= 0) {
    TimedPacket& held = held_.PushBack();
    std::memcpy(held.packet.data(), packet.data(), kPacketSize);
    SetTsPid(held.packet, outputPid);
    held.index = index;
  }

  if (constantClock_) {
    if (outputPid >= 0) held_[timedEnd_++].arrival = constantClock_->now();
    constantClock_->Advance();
    return true;
  }
  if (const std::optional<int64_t> pcr = ReadPcr(packet); pcr && (clockPid_ < 0 || clockPid_ == pid)) {
    clockPid_ = pid;
    OnPcr(index, *pcr);
  }
  if (timedEnd_ != held_.back() && index - held_[timedEnd_].index > kMostUntimedPackets) {
    if (slopePackets_ == 0)
      timingError_ = "no PCR to time it by in its first " + std::to_string(kMostUntimedPackets) + " packets";
    else
      TimeHeldUpTo(index);
  }
  return true;
}

void TimedInput::OnPcr(int64_t index, int64_t pcr) {
  if (!anchor_) {
    anchor_ = Anchor{index, pcr, 0};
    return;
  }
  const int64_t packets = index - anchor_->index;
  if (packets <= 0) return;
  const int64_t ticks = PcrDistance(anchor_->pcr, pcr);
  // After a discontinuity the time runs on at the rate found before.
  if (!PcrContinues(anchor_->pcr, pcr)) {
    if (slopePackets_ == 0) {
      anchor_ = Anchor{index, pcr, 0};  // start over: no rate yet to bridge the jump with
      return;
    }
    TimeHeldUpTo(index);
    anchor_ = Anchor{index, pcr, anchor_->time + packets * slopeTicks_ / slopePackets_};
    return;
  }
  if (slopePackets_ == 0) anchor_->time = anchor_->index * ticks / packets;  // packet 0 arrives at 0
  slopeTicks_ = ticks;
  slopePackets_ = packets;
  TimeHeldUpTo(index);
  anchor_ = Anchor{index, pcr, anchor_->time + ticks};
}

void TimedInput::TimeHeldUpTo(int64_t lastIndex) {
  for (; timedEnd_ != held_.back() && held_[timedEnd_].index <= lastIndex; ++timedEnd_) {
    TimedPacket& held = held_[timedEnd_];
    const int64_t time = anchor_->time + (held.index - anchor_->index) * slopeTicks_ / slopePackets_;
    lastArrival_ = std::max(lastArrival_, time);  // arrivals never run backwards
    held.arrival = lastArrival_;
  }
}

void TimedInput::TimeAll() {
  if (timedEnd_ == held_.back()) return;
  if (slopePackets_ == 0) {
    timingError_ = "no two PCRs on one PID to time it by";
    return;
  }
  TimeHeldUpTo(held_[held_.back() - 1].index);
}
