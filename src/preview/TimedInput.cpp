#include "preview/TimedInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/PsiSection.h"
#include "ts/InputRate.h"

namespace {
// How many packets may wait for the next PCR before they are timed at the rate found before.
constexpr int64_t kMostUntimedPackets = 65536;

// The rate at which `packets` packets take `ticks` of 27 MHz (ticks > 0), in bit/s.
int64_t RateOf(int64_t packets, int64_t ticks) {
  return static_cast<int64_t>(static_cast<double>(packets) * kBitsPerPacket * kPcrClockHz / static_cast<double>(ticks));
}
}  // namespace

TimedInput::TimedInput(const std::filesystem::path& path, const std::vector<MapEntry>& map, int64_t constantRate,
                       std::function<bool()> afterBlock)
    : path_(path), reader_(path, std::move(afterBlock)) {
  outputPidOf_.fill(-1);
  // The first entry for a PID decides, as a lookup in the map finds it first.
  for (auto it = map.rbegin(); it != map.rend(); ++it)
    if (it->pidIn >= 0 && it->pidIn < static_cast<int16_t>(outputPidOf_.size()))
      outputPidOf_[static_cast<std::size_t>(it->pidIn)] = it->pidOut;
  if (constantRate > 0) constantClock_.emplace(constantRate);
}

const TimedPacket* TimedInput::ReadUntilTimed() {
  while (timedEnd_ == held_.front() && error_.empty()) {
    if (!ReadOne()) {
      if (!ended_) {
        error_ = NothingTaken();
        TimeAll();
      }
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
  if (pid == kNullPid) ++nullCount_;
  if (outputPid >= 0) {
    ++taken_;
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
      error_ = refusedRate_ > 0
                   ? RefusedRate()
                   : "no PCR to time it by in its first " + std::to_string(kMostUntimedPackets) + " packets";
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
  const bool continues = PcrContinues(anchor_->pcr, pcr);
  const bool atAcceptedRate = continues && InputRateAccepted(RateOf(packets, ticks));
  if (continues && !atAcceptedRate) refusedRate_ = RateOf(packets, ticks);
  // After a discontinuity, or PCRs that time the capture at no rate an input runs at, the time runs
  // on at the rate found before.
  if (!atAcceptedRate) {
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
    error_ = refusedRate_ > 0 ? RefusedRate() : "no two PCRs on one PID to time it by";
    return;
  }
  TimeHeldUpTo(held_[held_.back() - 1].index);
}

std::string TimedInput::NothingTaken() const {
  if (taken_ > 0 || !reader_.result()) return {};
  const std::string file = path_.filename().string();
  if (reader_.fileBytes() == 0) return file + " is empty";
  // Mostly bytes out of step: noise, or a file of another kind, with a sync pattern found by chance.
  if (reader_.skippedBytes() * 2 > reader_.fileBytes())
    return file + " is no transport stream: " + std::to_string(reader_.skippedBytes()) + " of its " +
           std::to_string(reader_.fileBytes()) + " bytes are in no packet";
  if (nullCount_ == count_) return "the " + std::to_string(count_) + " packets of " + file + " are all null packets";
  return "none of the " + std::to_string(count_) + " packets of " + file +
         " is on a PID the configuration takes from this input";
}

std::string TimedInput::RefusedRate() const {
  return "its PCRs on PID " + std::to_string(clockPid_) + " time it at " + std::to_string(refusedRate_) +
         " bit/s, and an input needs " + kInputRateWanted;
}
