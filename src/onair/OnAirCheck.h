#pragma once
// The multiplexer's output checked as it goes by, packet by packet, against the configuration it
// was given: its tables, its PIDs and its rate, and ETSI TR 101 290's priority 1 and 2 indicators.
// Memory stays the same however long the stream runs.
//
// Stream time: a packet's position at the configuration's effective rate, since the device sends at
// that constant rate (a live source's known losses keep their slots). It judges the gaps the device
// controls. A live source's arrival times judge silence, and give the run's time (now(), the report's
// seconds and the times findings are told at); a capture has only its packets' positions.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "config/MuxConfig.h"
#include "onair/OnAirReport.h"

// TR 101 290 leaves PID_error's period to the user: a stream the PMT names silent this long.
inline constexpr int64_t kPidSilenceLimitSeconds = 5;
// The PCR clock's tolerance (ISO/IEC 13818-1: 27 MHz +-810 Hz), which the output rate shares.
inline constexpr double kClockTolerancePpm = 30;

// What a check compares the stream with, worked out from a configuration once (its tables'
// sections, what each PID is, which carry PTSs): checks of one configuration may share it.
struct OnAirExpectation;
std::shared_ptr<const OnAirExpectation> ExpectOnAir(const MuxConfig& cfg);

class OnAirCheck {
 public:
  // `cfg`'s pacing must give a rate (BitRateFromPacing above 0): a capture is timed by it.
  explicit OnAirCheck(const MuxConfig& cfg);
  explicit OnAirCheck(std::shared_ptr<const OnAirExpectation> expectation);
  ~OnAirCheck();
  OnAirCheck(const OnAirCheck&) = delete;
  OnAirCheck& operator=(const OnAirCheck&) = delete;

  // The next packets, whole 188-byte packets in a row (a run a source gave); `arrival` their stamp
  // from a live source, `skippedBytes` the source's count of bytes passed over so far (garbage, lost
  // sync), none between them.
  void Push(std::span<const uint8_t> packets, std::optional<int64_t> arrival, int64_t skippedBytes);
  // `packets` the network lost before the next packet (a live source counts its lost datagrams):
  // they keep their slots, so the PCRs after them are judged at the positions they were sent in
  // and the rate stays right; what they carried is not known, so they fire nothing themselves.
  void Lost(int64_t packets);
  // The source ended, `skippedBytes` passed over in all: the bytes after the last packet (garbage,
  // a packet the capture's end cut short) take their packet slots too.
  void Ended(int64_t skippedBytes);
  // The stream time of the last packet (or the end of what followed it), in 27 MHz ticks.
  int64_t now() const;
  // Counts what only the end tells (a table or stream silent since its last packet) and judges the
  // last PCRs; the report after it is the summary. Once.
  void Finish();
  OnAirReport Report() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
