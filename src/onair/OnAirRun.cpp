#include "onair/OnAirRun.h"

#include "image/DevicePacket.h"
#include "ts/DatagramStream.h"

namespace {

// The packets a live source lost since the last look: RTP's sequence gaps (those dropped here
// included), or for bare packets the datagrams this machine dropped; each lost datagram counted as
// the stream's average one.
class LostPackets {
 public:
  explicit LostPackets(const DatagramStream& stream) : stream_(stream) {}
  int64_t Since() {
    const int64_t lost = stream_.knownLostDatagrams();
    if (lost <= lostBefore_) return 0;
    const int64_t packets = (lost - lostBefore_) * stream_.packetsPerDatagram();
    lostBefore_ = lost;
    return packets;
  }

 private:
  const DatagramStream& stream_;
  int64_t lostBefore_ = 0;
};

}  // namespace

bool RunOnAirCheck(PacketSource& source, OnAirCheck& check, const OnAirRunOptions& options) {
  const DatagramStream* datagrams = source.datagrams();
  std::optional<LostPackets> lost;
  if (datagrams) lost.emplace(*datagrams);
  bool any = false;
  while (!(options.stopAsked && options.stopAsked())) {
    // A capture gives its packets a run at a time; a live source one by one, each with its arrival.
    const auto run = source.NextRun();
    if (run.empty()) {
      if (!datagrams) check.Ended(source.skippedBytes());  // a capture ran to its end
      break;
    }
    any = true;
    if (lost) check.Lost(lost->Since());
    const std::optional<int64_t> arrival = source.arrival();
    // A datagram that carries no packets of the stream is another sender's, not a gap in the
    // stream: the network line counts it, and it takes no time of the stream.
    const int64_t skipped = datagrams ? 0 : source.skippedBytes();
    // Watched packet by packet, the run is pushed one packet at a time; else whole.
    if (!options.duration && !options.afterPacket) {
      check.Push(run, arrival, skipped);
      continue;
    }
    for (std::size_t at = 0; at < run.size(); at += kPacketSize) {
      check.Push(run.subspan(at, kPacketSize), arrival, skipped);
      if (options.duration && check.now() >= *options.duration) return true;
      if (options.afterPacket && !options.afterPacket(check)) return true;
    }
  }
  return any;
}
