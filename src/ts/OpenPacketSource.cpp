#include "ts/OpenPacketSource.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "ts/SourceAddress.h"
#include "ts/TsFileReader.h"

namespace {
// A source that could not be opened: it only says why.
class FailedSource : public PacketSource {
 public:
  explicit FailedSource(std::string error) : error_(std::move(error)) {}
  std::span<const uint8_t> Next() override { return {}; }
  std::string error() const override { return error_; }
  std::optional<int64_t> arrival() const override { return std::nullopt; }
  int64_t skippedBytes() const override { return 0; }

 private:
  std::string error_;
};

// A capture read through TsFileReader, which has no arrival times.
class CaptureSource : public PacketSource {
 public:
  // The reader goes on while its callback returns true. With no stop event it never stops early;
  // with one, it stops once the event is signalled.
  CaptureSource(const std::string& path, const WakeEvent* stop)
      : path_(path), reader_(path, [stop] { return !stop || !stop->Signalled(); }) {}
  std::span<const uint8_t> Next() override { return reader_.Next(); }
  std::span<const uint8_t> NextRun() override { return reader_.NextRun(); }
  // Empty while the reader's result holds; otherwise the path and the reader's own reason.
  std::string error() const override {
    return reader_.result() ? "" : path_ + ": cannot be read (" + reader_.result().Reason() + ")";
  }
  std::optional<int64_t> arrival() const override { return std::nullopt; }
  int64_t skippedBytes() const override { return reader_.skippedBytes(); }

 private:
  std::string path_;
  TsFileReader reader_;
};

// "name://" at the start: letters, then letters, digits, '+', '-' or '.'.
bool HasScheme(const std::string& text) {
  const auto colon = text.find("://");
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}
}  // namespace

std::unique_ptr<PacketSource> OpenPacketSource(const std::string& text, const LiveSourceOptions& live) {
  if (IsUdpSourceText(text)) {
    const SourceAddressParse parsed = ParseSourceAddress(text);
    if (!parsed.address) return std::make_unique<FailedSource>(parsed.error);
    return std::make_unique<UdpPacketSource>(*parsed.address, live);
  }
  if (HasScheme(text))
    return std::make_unique<FailedSource>("'" + text + "': only udp:// streams are read live (RTP in them is told from the datagrams); give udp://GROUP:PORT or a capture file");
  return std::make_unique<CaptureSource>(text, live.stop);
}
