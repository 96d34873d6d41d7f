// Any bytes as the datagrams a live source receives, bare or RTP, from several senders, with their
// kernel stamps and drop counts, read as the UDP source reads them (the kind, the sender followed,
// RTP's sequence numbers, arrival times) and checked on air as a live run checks them, known losses
// keeping their slots. Nothing may read outside a datagram, divide by zero, overflow or run on
// without end, whatever the sequence numbers, stamps and drop counts say.
//
// Each datagram is a record: a flags byte (bits 0-1 the sender's port, bit 2 its address, bits 3-5
// the step of the receive stamp, bit 6 the datagram came cut, bit 7 the kernel told one more drop),
// a big-endian length, then its bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "OnAirFuzzConfig.h"
#include "image/DevicePacket.h"
#include "onair/OnAirCheck.h"
#include "onair/OnAirRun.h"
#include "ts/DatagramStream.h"
#include "ts/PacketSource.h"

namespace {

constexpr std::size_t kDatagramRoom = 2048;  // as much as the live source keeps of one
constexpr int64_t kMs = 1'000'000;
// The receive stamp's step: none, steady, a busy receiver, a stall, and the wall clock set back.
constexpr std::array<int64_t, 8> kStampSteps{0, 1 * kMs, 5 * kMs, 20 * kMs, 50 * kMs, 700 * kMs, 6000 * kMs, -1000 * kMs};

// The input's datagrams handed out as a live source hands out packets.
class ReplayedDatagrams : public PacketSource {
 public:
  explicit ReplayedDatagrams(std::span<const uint8_t> input) : input_(input) {}

  std::span<const uint8_t> Next() override {
    while (packets_.empty()) {
      if (input_.size() < 3) return {};
      const uint8_t flags = input_[0];
      const std::size_t length = std::min<std::size_t>({std::size_t{input_[1]} << 8 | input_[2], input_.size() - 3, kDatagramRoom});
      const auto bytes = input_.subspan(3, length);
      input_ = input_.subspan(3 + length);
      stampNs_ += kStampSteps[(flags >> 3) & 7];
      dropped_ += flags >> 7;
      const ReceivedDatagram datagram{bytes, length + ((flags >> 6) & 1), flags & 4 ? 0x7F000002u : 0x7F000001u,
                                      static_cast<uint16_t>(5000 + (flags & 3)), stampNs_,
                                      dropped_ > 0 ? std::optional<uint32_t>(dropped_) : std::nullopt};
      packets_ = stream_.Take(datagram);
    }
    const auto packet = packets_.first(kPacketSize);
    packets_ = packets_.subspan(kPacketSize);
    return packet;
  }
  std::string error() const override { return {}; }
  std::optional<int64_t> arrival() const override { return stream_.arrival(); }
  int64_t skippedBytes() const override { return stream_.skippedBytes(); }
  const DatagramStream* datagrams() const override { return &stream_; }

 private:
  std::span<const uint8_t> input_;
  std::span<const uint8_t> packets_;
  DatagramStream stream_;
  int64_t stampNs_ = int64_t{1'700'000'000} * 1'000'000'000;
  uint32_t dropped_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ReplayedDatagrams source({data, size});
  static const auto expectation = ExpectOnAir(OnAirFuzzConfig());  // once: the tables take far longer than an input
  OnAirCheck check(expectation);
  RunOnAirCheck(source, check, {});
  check.Finish();
  (void)check.Report();
  (void)source.datagrams()->counts();
  return 0;
}
