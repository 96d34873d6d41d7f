#pragma once
// A link trace for diagnosing a transfer in the field: one line for every packet sent and received,
//
//   "   1234.567 out  command stop            b8 00 00 00 00 00 00 ff 1f 00 00 00 00 00 00 00"
//
// the time in ms since the trace began (to the microsecond), the direction ("out", "in", and "drop"
// for a received packet the full receive ring dropped), what the packet is, and its first bytes in
// hex. Lines are written whole, one write each, so a crash or a pulled cable leaves every line
// already traced in the file.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "image/DevicePacket.h"
#include "link/Ser350.h"
#include "sys/FileResult.h"
#include "sys/OwnedFd.h"

// Every trace starts with a line beginning with this; a trace is only ever appended to a file
// that starts with it, so a record or image named by mistake is never written to.
inline constexpr const char* kLinkTraceTitle = "# qr7710-config link trace";
inline constexpr std::size_t kLinkTraceBytesShown = 16;

// One trace line, without its newline.
std::string LinkTraceLine(LinkDirection direction, const DevicePacket& packet,
                          std::chrono::steady_clock::duration sinceStart);

class LinkTrace {
 public:
  // Opens `path` (a new file, or a trace that earlier runs wrote, which is appended to) and writes
  // the title line naming `purpose` ("qrmux send") and the local time. nullptr, with the cause in
  // `why`, when it is no regular file, not a trace, or cannot be opened or written.
  static std::shared_ptr<LinkTrace> Open(const std::filesystem::path& path, const std::string& purpose,
                                         std::string& why);

  // Thread-safe; holds its lock only for the one write of the line.
  void Record(LinkDirection direction, PacketView packet, std::chrono::steady_clock::time_point when);
  // The first failed write (the trace stops there), or success.
  FileResult WriteResult() const;

 private:
  LinkTrace(OwnedFd file, std::chrono::steady_clock::time_point start);
  bool WriteLineLocked(const std::string& line);

  mutable std::mutex lock_;
  OwnedFd file_;                                // guarded by `lock_`
  FileResult writeResult_;                      // guarded by `lock_`
  std::chrono::steady_clock::time_point start_;
};

// The link's packets go to `trace` while this lives (nowhere with a null trace); the link's trace
// sink is cleared when it ends, and the file closes when the last holder of the trace lets go. The
// link must outlive it.
class ScopedLinkTrace {
 public:
  ScopedLinkTrace(SerialLink& link, std::shared_ptr<LinkTrace> trace);
  ~ScopedLinkTrace();
  ScopedLinkTrace(const ScopedLinkTrace&) = delete;
  ScopedLinkTrace& operator=(const ScopedLinkTrace&) = delete;

 private:
  SerialLink& link_;
  bool installed_;
};
