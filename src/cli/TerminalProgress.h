#pragma once
// How far a long command has come, as a percentage on the terminal's last line: written only when
// standard error is a terminal (scripts and logs get nothing), at most a few times a second, and
// wiped when the work ends so the command's own output starts on a clean line.

#include <chrono>
#include <cstdint>
#include <string>

class TerminalProgress {
 public:
  // `what` names the work: "qrmux preview: captures read".
  explicit TerminalProgress(std::string what);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Show(int64_t done, int64_t total);

 private:
  std::string what_;
  bool onTerminal_;
  std::size_t shownWidth_ = 0;  // of the line now on the terminal; 0 when none
  std::chrono::steady_clock::time_point lastShown_;
};
