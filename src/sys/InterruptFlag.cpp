/*
 * Installs a handler for the flag's signals that sets a process-wide flag and signals the living
 * flag's event; the destructor restores the previous handlers.
 */
#include "sys/InterruptFlag.h"

namespace {
volatile std::sig_atomic_t interrupted = 0;
WakeEvent* interruptEvent = nullptr;  // set while a flag lives; signalling it is a write(), safe here
void OnInterrupt(int) {
  interrupted = 1;
  if (interruptEvent != nullptr) interruptEvent->Signal();
}
}  // namespace

InterruptFlag::InterruptFlag() {
  // Clears a flag left raised under an earlier InterruptFlag.
  interrupted = 0;
  interruptEvent = &event_;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &action, &previous_[i]);
    // A signal that was ignored gets its ignoring disposition back at once.
    if (previous_[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

InterruptFlag::~InterruptFlag() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  interruptEvent = nullptr;
}

bool InterruptFlag::raised() const { return interrupted != 0; }
