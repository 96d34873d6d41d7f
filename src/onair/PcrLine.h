#pragma once
// How far each PCR of one PID lies from the constant-rate line through its neighbours. The device
// sends at a constant rate, so a PCR's packet position and its value lie on a line; a PCR is judged
// against the least-squares line through the other PCRs of a window of kPcrWindow around it (those
// already found inaccurate left out), so neither the stream's real rate nor one bad PCR moves the
// judgment of the others. A window starts afresh at a clock discontinuity.

#include <array>
#include <cstdint>
#include <functional>

inline constexpr int kPcrWindow = 9;
// ETSI TR 101 290 2.4: a PCR more than 500 ns off its ideal value.
inline constexpr int64_t kPcrAccuracyLimitNs = 500;

class PcrLine {
 public:
  // Called once for every PCR judged: its stream time and its distance from the line in 27 MHz ticks.
  using OnJudged = std::function<void(int64_t ticks, double offsetTicks)>;

  // A PCR `pcrTicks` (unwrapped within the run) in packet slot `slot`, at stream time `ticks`.
  void Add(int64_t slot, int64_t pcrTicks, int64_t ticks, const OnJudged& onJudged);
  // Judges the PCRs not judged yet and starts a new run (a discontinuity, or the end of the stream).
  void Close(const OnJudged& onJudged);

 private:
  struct Point {
    int64_t slot;
    int64_t pcr;
    int64_t ticks;
    bool judged;
    bool off;  // found inaccurate: left out of the others' lines
  };
  void Judge(int at, const OnJudged& onJudged);

  std::array<Point, kPcrWindow> points_{};
  int size_ = 0;
};
