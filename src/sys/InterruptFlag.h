#pragma once
// A request to stop, for a command that reads on until told to and must still say what it found:
// while an InterruptFlag lives, SIGINT (Ctrl-C), SIGTERM (kill, timeout, a service manager) and
// SIGHUP (the terminal closed) set the flag instead of ending the process. Reads and writes they
// interrupt resume (a report half written to a pipe is finished), while waits with a timeout (poll,
// a socket's receive timeout) return, so a source that waits that way wakes to see the flag; a
// source that waits on event() wakes at once. The previous handlers come back when it ends; a signal
// the process was started ignoring (SIGHUP under nohup, SIGINT in a background job) stays ignored.

#include <array>
#include <csignal>

#include "sys/WakeEvent.h"

class InterruptFlag {
 public:
  InterruptFlag();
  ~InterruptFlag();
  InterruptFlag(const InterruptFlag&) = delete;
  InterruptFlag& operator=(const InterruptFlag&) = delete;

  bool raised() const;
  // Signalled with the flag, for waits on descriptors.
  const WakeEvent& event() const { return event_; }

 private:
  static constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};
  WakeEvent event_;
  std::array<struct sigaction, kSignals.size()> previous_{};
};
