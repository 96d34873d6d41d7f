#pragma once
// An event a thread can wait on with a time-out, also usable inside poll() beside a descriptor: the
// link's reader and the emulator's thread end their waits at once when told to stop.

#include <atomic>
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
  // Whether it is signalled now, without a system call: for loops that look often.
  bool Signalled() const { return signalled_.load(std::memory_order_relaxed); }
  int fd() const { return fd_.get(); }

 private:
  OwnedFd fd_;
  std::atomic<bool> signalled_ = false;  // lock-free, so Signal stays safe in a signal handler
  static_assert(std::atomic<bool>::is_always_lock_free);
};
