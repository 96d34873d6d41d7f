/*
 * Writes packet trace lines to an append-only file. Open accepts only an empty file or an existing
 * trace, writes a title line and returns a shared LinkTrace. ScopedLinkTrace installs a link sink
 * that calls Record for each packet. Record builds each line outside the lock and writes it under
 * the lock. The first failed write is kept and stops every later line.
 */
#include "link/LinkTrace.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "link/PacketKind.h"
#include "sys/AppendFile.h"

namespace {

// Packet kinds are padded to this width so the hex bytes line up; a longer kind is kept whole and
// shifts them.
constexpr int kKindWidth = 22;

const char* DirectionWord(LinkDirection direction) {
  switch (direction) {
    case LinkDirection::Sent: return "out ";
    case LinkDirection::Received: return "in  ";
    case LinkDirection::Dropped: return "drop";
  }
  return "?   ";
}

// Whether the open file may take a trace: empty, or a trace already; else the cause.
bool TraceTargetAccepted(const OwnedFd& file, std::string& why) {
  const std::size_t titleLength = std::strlen(kLinkTraceTitle);
  std::string start(titleLength, '\0');
  // Reads up to the title's length from offset 0 with pread, which leaves the append offset alone;
  // a short file stops at end of file.
  std::size_t got = 0;
  while (got < titleLength) {
    const ssize_t n = ::pread(file.get(), start.data() + got, titleLength - got, static_cast<off_t>(got));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      why = FileResult{errno}.Reason();
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got == 0 || start == kLinkTraceTitle) return true;  // a shorter start keeps its zero padding
  why = "not a link trace; it is left as it is";
  return false;
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

std::string LinkTraceLine(LinkDirection direction, const DevicePacket& packet,
                          std::chrono::steady_clock::duration sinceStart) {
  // For example, 1234567 microseconds gives "   1234.567": milliseconds right-aligned in seven
  // places, then three digits of microseconds.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
  char time[32];
  std::snprintf(time, sizeof time, "%7lld.%03lld", static_cast<long long>(micros / 1000),
                static_cast<long long>(micros % 1000));
  std::string kind = PacketKind(packet);
  if (kind.size() < kKindWidth) kind.resize(kKindWidth, ' ');
  std::string line = std::string(time) + ' ' + DirectionWord(direction) + ' ' + kind;
  for (std::size_t i = 0; i < kLinkTraceBytesShown; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", packet[i]);
    line += hex;
  }
  return line;
}

LinkTrace::LinkTrace(OwnedFd file, std::chrono::steady_clock::time_point start)
    : file_(std::move(file)), start_(start) {}

std::shared_ptr<LinkTrace> LinkTrace::Open(const std::filesystem::path& path, const std::string& purpose,
                                           std::string& why) {
  OpenedFile opened = OpenAppendFile(path);
  if (!opened.result) {
    why = opened.result.Reason();
    return nullptr;
  }
  if (!TraceTargetAccepted(opened.fd, why)) return nullptr;
  std::shared_ptr<LinkTrace> trace(new LinkTrace(std::move(opened.fd), std::chrono::steady_clock::now()));
  std::lock_guard guard(trace->lock_);
  if (!trace->WriteLineLocked(std::string(kLinkTraceTitle) + ": " + purpose + ", started " + LocalTimeText() +
                              "; ms since the start, direction, packet, first bytes")) {
    why = trace->writeResult_.Reason();
    return nullptr;
  }
  return trace;
}

void LinkTrace::Record(LinkDirection direction, PacketView packet, std::chrono::steady_clock::time_point when) {
  DevicePacket bytes;
  // The line is built before the lock is taken, so the lock covers only the write.
  std::copy(packet.begin(), packet.end(), bytes.begin());
  const std::string line = LinkTraceLine(direction, bytes, when - start_);
  std::lock_guard guard(lock_);
  WriteLineLocked(line);
}

FileResult LinkTrace::WriteResult() const {
  std::lock_guard guard(lock_);
  return writeResult_;
}

bool LinkTrace::WriteLineLocked(const std::string& text) {
  // After the first failure every later line is dropped, and that failure stays the one reported.
  if (!writeResult_) return false;
  const std::string line = text + '\n';
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(file_.get(), line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so it is recorded as ENOSPC.
      writeResult_ = {n < 0 ? errno : ENOSPC};
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

ScopedLinkTrace::ScopedLinkTrace(SerialLink& link, std::shared_ptr<LinkTrace> trace)
    : link_(link), installed_(trace != nullptr) {
  // With a null trace no sink is installed, so the destructor leaves the link's sink alone.
  if (!trace) return;
  // The lambda holds its own copy of the shared pointer, so the trace lives as long as the sink
  // does.
  link_.SetTraceSink([trace](LinkDirection direction, PacketView packet, std::chrono::steady_clock::time_point when) {
    trace->Record(direction, packet, when);
  });
}

ScopedLinkTrace::~ScopedLinkTrace() {
  if (installed_) link_.SetTraceSink({});
}
