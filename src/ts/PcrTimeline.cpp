/*
 * Builds an input's clock from PCRs, one packet at a time. lastOf_ keeps each PID's last PCR, and
 * two PCRs on one PID give a packet count and a tick distance. The first pair whose rate lies in
 * the input range picks the clock PID and the slope. After that, the clock PID's PCRs set the time
 * or let it run on at the slope. Read must be given rising indices.
 */
#include "ts/PcrTimeline.h"

#include <utility>

#include "image/TsHeader.h"
#include "ts/InputRate.h"
#include "ts/TsFields.h"

namespace {

// The rate at which `packets` packets take `ticks` (> 0) of 27 MHz, in bit/s.
int64_t BitRate(int64_t packets, int64_t ticks) {
  // Worked in double, since packets × 1504 × 27e6 overflows 64 bits over long stretches. E.g. 10
  // packets in 27000 ticks (1 ms) give 15040000 bit/s.
  return static_cast<int64_t>(static_cast<double>(packets) * kBitsPerPacket * kPcrClockHz / static_cast<double>(ticks));
}
}  // namespace

PcrTimeline::PcrTimeline() : lastOf_(kPidCount) {}

std::optional<PcrTimeline::Reading> PcrTimeline::Read(std::span<const uint8_t> packet, int64_t index) {
  if (HasTransportError(packet)) return std::nullopt;
  const std::optional<int64_t> pcr = ReadPcr(packet);
  if (!pcr) return std::nullopt;
  const int pid = TsPid(packet);
  // The PID's last PCR is replaced before any test, so a refused or broken pair still starts the
  // next pair from here.
  const PidPcr before = std::exchange(lastOf_[static_cast<std::size_t>(pid)], {index, *pcr});
  // No earlier PCR on this PID, or an index not above it: no rate can be formed.
  if (before.index < 0 || before.index >= index) return std::nullopt;
  const int64_t packets = index - before.index;
  const int64_t ticks = PcrDistance(before.pcr, *pcr);
  const bool continues = PcrContinues(before.pcr, *pcr);
  const int64_t rate = continues ? BitRate(packets, ticks) : 0;

  // Another PID may take the clock only once the clock PID has been silent, as the slope times it,
  // for longer than kLongestPcrGap.
  const bool clockSilent = timed() && pid != clockPid_ && TimeAfterLast(index) - last_.time > kLongestPcrGap;
  if (!timed() || clockSilent) {
    if (!continues) return std::nullopt;
    if (!InputRateAccepted(rate)) {
      if (!timed()) {
        refusedRate_ = rate;
        refusedPid_ = pid;
      }
      return std::nullopt;
    }
    // The first rate found times the packets before the first PCR too: packet 0 is at 0.
    const int64_t time = timed() ? TimeAfterLast(index) : MulDiv(before.index, ticks, packets) + ticks;
    // E.g. a first pair at packets 100 and 110 that took 27000 ticks puts packet 110 at 100 ×
    // 27000 / 10 + 27000 = 297000, so packet 0 falls at 0.
    clockPid_ = pid;
    slopeTicks_ = ticks;
    slopePackets_ = packets;
    last_ = {index, time};
    return last_;
  }
  if (pid != clockPid_) return std::nullopt;

  int64_t time = TimeAfterLast(index);
  // The PCR's own value sets the time only when the pair continues, is no faster than the highest
  // input rate and keeps the capture within the floor. A continuous pair slower than the lowest
  // rate still sets the time, but not the slope.
  if (continues && rate <= kHighestInputRate && WithinFloor(index, last_.time + ticks)) {
    time = last_.time + ticks;
    if (InputRateAccepted(rate)) {
      slopeTicks_ = ticks;
      slopePackets_ = packets;
    }
  }
  last_ = {index, time};
  return last_;
}

int64_t PcrTimeline::TimeAfterLast(int64_t index) const {
  return last_.time + MulDiv(index - last_.index, slopeTicks_, slopePackets_);
}

bool PcrTimeline::WithinFloor(int64_t index, int64_t time) {
  // The time packet `index` would have at the lowest input rate. Anything later would make the
  // capture slower than any input.
  return time <= MulDiv(index, int64_t{kBitsPerPacket} * kPcrClockHz, kLowestInputRate);
}
