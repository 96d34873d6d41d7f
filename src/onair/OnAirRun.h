#pragma once
// The on-air check driven over a packet source: the command and the window read a source the same
// way, packet by packet until it ends, a stretch of stream time has passed or they stop it.

#include <cstdint>
#include <functional>
#include <optional>

#include "onair/OnAirCheck.h"
#include "ts/PacketSource.h"

struct OnAirRunOptions {
  std::optional<int64_t> duration;  // stream time to read, 27 MHz ticks; none: to the source's end
  // Asked before each packet of a live source, each run of a capture's: true ends the run (Ctrl-C,
  // a Cancel).
  std::function<bool()> stopAsked;
  // Called after each packet the check took (and not after the one that ends `duration`): false
  // ends the run (an output that takes no more reports).
  std::function<bool(const OnAirCheck&)> afterPacket;
};

// Pushes `source`'s packets into `check`, and at a capture's end what followed its last packet
// (Finish is left to the caller); true when any packet was read. The source's error() says whether it ended by failing. From a live source, the packets it
// knows were lost keep their place in the stream's time, and datagrams of no packets take none.
bool RunOnAirCheck(PacketSource& source, OnAirCheck& check, const OnAirRunOptions& options);
