#include "onair/OnAirRun.h"

bool RunOnAirCheck(PacketSource& source, OnAirCheck& check, const OnAirRunOptions& options) {
  bool any = false;
  while (!(options.stopAsked && options.stopAsked())) {
    const auto packet = source.Next();
    if (packet.empty()) break;
    any = true;
    check.Push(packet, source.arrival(), source.skippedBytes());
    if (options.duration && check.now() >= *options.duration) break;
    if (options.afterPacket && !options.afterPacket(check)) break;
  }
  return any;
}
