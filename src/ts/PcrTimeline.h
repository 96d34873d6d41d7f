#pragma once
// The time of an input's packets on its own clock, in 27 MHz ticks from its first packet (which is at
// 0). The clock is the PCRs of one PID: the first whose two successive PCRs give a rate an input runs
// at. A PCR that another PID carries, or one in a packet marked as damaged in transit, moves nothing.
// Between two readings the time runs linearly, and each PCR of the clock PID is exactly where its
// value says, however few packets came since the one before (a short stretch below the lowest input
// rate is real time: one packet in 40 ms at 25 frames a second). Where the PCRs jump (a discontinuity,
// a gap over the longest a clock runs without a PCR, a stretch faster than an input runs) or would
// make the capture as a whole slower than the lowest input rate, the time runs on at the rate found
// before, so a capture never lasts longer than its packets at that rate. When the clock PID falls
// silent for longer than that gap, the next PID whose PCRs give a rate takes over.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// a x b / c without the product overflowing (a >= 0, 0 <= b, c > 0, b x c below 2^63): times from
// packet counts and rates.
inline int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return a / c * b + a % c * b / c; }

class PcrTimeline {
 public:
  PcrTimeline();

  // Packet `index` (counted from 0, rising) is at `time`.
  struct Reading {
    int64_t index = 0;
    int64_t time = 0;
  };

  // Reads the PCR that packet `index` may carry: a reading when it moves the time on. The first
  // reading times the packets before it too, at the first rate found.
  std::optional<Reading> Read(std::span<const uint8_t> packet, int64_t index);

  // Whether a rate was found: every later packet has a time.
  bool timed() const { return slopePackets_ > 0; }
  // The time of packet `index` (at or after the last reading) at the rate found last; timed() only.
  int64_t TimeAfterLast(int64_t index) const;
  // The PID the clock is read on; before that, the PID whose PCRs gave the refused rate; else -1.
  int clockPid() const { return timed() ? clockPid_ : refusedPid_; }
  // A rate that two PCRs gave before any was found that an input runs at, 0 when none.
  int64_t refusedRate() const { return refusedRate_; }

 private:
  struct PidPcr {
    int64_t index = -1;  // -1: none seen on the PID
    int64_t pcr = 0;
  };

  std::optional<Reading> FirstRate(int pid, const PidPcr& before, int64_t index, int64_t ticks);
  // Whether the capture up to packet `index` at `time` still runs at the lowest input rate or faster.
  static bool WithinFloor(int64_t index, int64_t time);

  std::vector<PidPcr> lastOf_;  // by PID: the last PCR read on it
  int clockPid_ = -1;
  Reading last_;                // the last reading
  // The rate found last that an input runs at, as the ticks that many packets took.
  int64_t slopeTicks_ = 0;
  int64_t slopePackets_ = 0;
  int refusedPid_ = -1;
  int64_t refusedRate_ = 0;
};
