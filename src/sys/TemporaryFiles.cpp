#include "sys/TemporaryFiles.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace {

constexpr int kSlots = 64;

// A slot is filled before `used` is set and read only while it is set, so the handler, which may
// interrupt any thread at any point, never reads a half-written path.
struct Slot {
  std::atomic<bool> claimed{false};  // a writer owns the slot, including while it fills it
  std::atomic<bool> used{false};
  char path[PATH_MAX] = {};
};
std::array<Slot, kSlots> slots;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

constexpr std::array kCleanedSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemoveAndReraise(int signal) {
  for (Slot& slot : slots)
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  // SA_RESETHAND has put the default action back; it ends the process once this handler returns.
  ::raise(signal);
}

}  // namespace

int RegisterTemporaryFile(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!slots[i].claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
    slots[i].used.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots[slot].used.store(false, std::memory_order_release);
  slots[slot].claimed.store(false, std::memory_order_release);
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kCleanedSignals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void RemoveTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveAndReraise;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : kCleanedSignals) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
    ::sigaction(signal, &action, nullptr);
  }
}
