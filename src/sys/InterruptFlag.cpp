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
  interrupted = 0;
  interruptEvent = &event_;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previous_);
  // A process started with SIGINT ignored (a background job) keeps ignoring it.
  if (previous_.sa_handler == SIG_IGN) sigaction(SIGINT, &previous_, nullptr);
}

InterruptFlag::~InterruptFlag() {
  sigaction(SIGINT, &previous_, nullptr);
  interruptEvent = nullptr;
}

bool InterruptFlag::raised() const { return interrupted != 0; }
