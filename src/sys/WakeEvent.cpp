/*
 * Pairs an eventfd that poll can watch with an atomic flag readable without a system call; Signal
 * sets both, Clear resets both.
 */
#include "sys/WakeEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "sys/PollDeadline.h"

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void WakeEvent::Signal() {
  signalled_.store(true, std::memory_order_relaxed);
  const uint64_t one = 1;
  [[maybe_unused]] const auto written = write(fd_.get(), &one, sizeof one);  // only fails when already saturated
}

void WakeEvent::Clear() {
  uint64_t count = 0;
  // Reading drains the whole counter, however many Signals came, so the descriptor stops being
  // readable.
  [[maybe_unused]] const auto got = read(fd_.get(), &count, sizeof count);  // EAGAIN when not signalled
  signalled_.store(false, std::memory_order_relaxed);
}

bool WakeEvent::WaitFor(std::chrono::milliseconds timeout) const {
  const PollDeadline deadline(timeout);
  pollfd event{fd_.get(), POLLIN, 0};
  for (;;) {
    const int ready = poll(&event, 1, deadline.RemainingMs());
    if (ready > 0) return true;
    if (ready == 0) return false;
    // Other poll errors are reported as not signalled.
    if (errno != EINTR) return false;
  }
}
