#pragma once
// An event a thread can wait on with a time-out, also usable inside poll() beside a descriptor: the
// link's reader and the emulator's thread end their waits at once when told to stop.

#include <chrono>

#include "sys/OwnedFd.h"

class WakeEvent {
 public:
  WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  void Signal();
  void Clear();
  // Sleeps up to `timeout`; true when the event was (or becomes) signalled.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  int fd() const { return fd_.get(); }

 private:
  OwnedFd fd_;
};
