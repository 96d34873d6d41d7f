#pragma once
// Ctrl-C as a request to stop, for a command that reads on until told to and must still say what it
// found: while an InterruptFlag lives, SIGINT sets the flag instead of ending the process. Reads and
// writes it interrupts resume (a report half written to a pipe is finished), while waits with a
// timeout (poll, a socket's receive timeout) return, so a source that waits that way wakes to see
// the flag; a source that waits on event() wakes at once. The previous handler comes back when it ends; a process that ignores SIGINT goes on
// ignoring it.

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
  WakeEvent event_;
  struct sigaction previous_ {};
};
