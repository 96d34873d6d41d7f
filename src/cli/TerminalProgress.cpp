#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <utility>

namespace {
constexpr auto kShownEvery = std::chrono::milliseconds(200);
}  // namespace

TerminalProgress::TerminalProgress(std::string what)
    : what_(std::move(what)), onTerminal_(::isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() {
  if (shownWidth_ > 0) std::cerr << '\r' << std::string(shownWidth_, ' ') << '\r' << std::flush;
}

void TerminalProgress::Show(int64_t done, int64_t total) {
  const auto now = std::chrono::steady_clock::now();
  // Writes nothing unless standard error is a terminal and total is positive. Updates are spaced
  // at least 200 ms apart, though the first is not held back. Trailing spaces blank out any longer
  // line shown before, and shownWidth_ keeps the widest one for the destructor to wipe.
  if (!onTerminal_ || total <= 0 || (shownWidth_ > 0 && now - lastShown_ < kShownEvery)) return;
  lastShown_ = now;
  const std::string line = what_ + ": " + std::to_string(std::min<int64_t>(done * 100 / total, 100)) + " %";
  std::cerr << '\r' << line << std::string(shownWidth_ > line.size() ? shownWidth_ - line.size() : 0, ' ')
            << std::flush;
  shownWidth_ = std::max(shownWidth_, line.size());
}
