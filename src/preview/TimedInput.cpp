/*
 * Reads a capture packet by packet, keeps the packets its map selects on their output PIDs, and
 * gives each an arrival time before Peek hands it out. With a constant rate a packet's time is its
 * position on a packet clock; otherwise held packets wait in the ring until a PCR reading places
 * them on the line between two readings, or until too many wait and the last rate times them. At
 * the end of the file TimeAll times the rest, and NothingTaken or RefusedRate set error_ when
 * nothing can be sent.
 */
#include "preview/TimedInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/PsiSection.h"
#include "ts/InputRate.h"

namespace {
// How many packets may wait for the next PCR before they are timed at the rate found before.
constexpr int64_t kMostUntimedPackets = 65536;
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
  // Reads until the front held packet has its arrival, the file ends, or an error is set; at the
  // first end NothingTaken may set the error and TimeAll times whatever is still held.
  while (timedEnd_ == held_.front() && error_.empty()) {
    if (!ReadOne()) {
      if (!ended_) {
        error_ = NothingTaken();
        TimeAll();
      }
      ended_ = true;
      // With nothing left to time and no error, this break is what ends the loop, since ReadOne
      // keeps returning false once ended_ is set.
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

  // The constant clock advances on every packet read, selected or not, so runs of packets the map
  // skips still take time; a selected packet is timed at once.
  if (constantClock_) {
    if (outputPid >= 0) held_[timedEnd_++].arrival = constantClock_->now();
    constantClock_->Advance();
    return true;
  }
  if (const std::optional<PcrTimeline::Reading> reading = clock_.Read(packet, index)) {
    TimeHeldUpTo(*reading);
    lastReading_ = *reading;
  }
  // When the oldest untimed packet lies more than kMostUntimedPackets packets back (held at index
  // 10 with the read index at 65547, say), the held packets up to now are timed at the last rate,
  // or the input fails when no rate was ever found.
  if (timedEnd_ != held_.back() && index - held_[timedEnd_].index > kMostUntimedPackets) {
    if (!clock_.timed())
      error_ = clock_.refusedRate() > 0
                   ? RefusedRate()
                   : "no PCR to time it by in its first " + std::to_string(kMostUntimedPackets) + " packets";
    else
      TimeHeldAfterLastReading(index);
  }
  return true;
}

void TimedInput::TimeHeldUpTo(const PcrTimeline::Reading& reading) {
  const int64_t packets = reading.index - lastReading_.index;
  const int64_t ticks = reading.time - lastReading_.time;
  for (; timedEnd_ != held_.back() && held_[timedEnd_].index <= reading.index; ++timedEnd_) {
    TimedPacket& held = held_[timedEnd_];
    // Readings at packet 0, time 0, and packet 100, time 2000, place packet 25 a quarter of the
    // way between them, at 500 ticks.
    const int64_t time = lastReading_.time + MulDiv(ticks, held.index - lastReading_.index, packets);
    lastArrival_ = std::max(lastArrival_, time);  // arrivals never run backwards
    held.arrival = lastArrival_;
  }
}

void TimedInput::TimeHeldAfterLastReading(int64_t lastIndex) {
  for (; timedEnd_ != held_.back() && held_[timedEnd_].index <= lastIndex; ++timedEnd_) {
    TimedPacket& held = held_[timedEnd_];
    lastArrival_ = std::max(lastArrival_, clock_.TimeAfterLast(held.index));
    held.arrival = lastArrival_;
  }
}

void TimedInput::TimeAll() {
  if (timedEnd_ == held_.back()) return;
  if (!clock_.timed()) {
    error_ = clock_.refusedRate() > 0 ? RefusedRate() : "no two PCRs on one PID to time it by";
    return;
  }
  TimeHeldAfterLastReading(held_[held_.back() - 1].index);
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
  return "its PCRs on PID " + std::to_string(clock_.clockPid()) + " time it at " +
         std::to_string(clock_.refusedRate()) + " bit/s, and an input needs " + kInputRateWanted;
}
