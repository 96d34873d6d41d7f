#pragma once
// Ctrl-C as a request to stop, for a command that reads on until told to and must still say what it
// found: while an InterruptFlag lives, SIGINT sets the flag instead of ending the process, and a
// blocking read it interrupts returns (EINTR) instead of resuming. The previous handler comes back
// when it ends; a process that ignores SIGINT goes on ignoring it.

#include <csignal>

class InterruptFlag {
 public:
  InterruptFlag();
  ~InterruptFlag();
  InterruptFlag(const InterruptFlag&) = delete;
  InterruptFlag& operator=(const InterruptFlag&) = delete;

  bool raised() const;

 private:
  struct sigaction previous_ {};
};
