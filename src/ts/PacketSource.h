#pragma once
// Where packets come from: a capture file, or a live stream as IP gateways deliver it. Readers that
// go through a stream once (the scan, the on-air check) take any source; the preview reads captures
// only, since it must time them against each other.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class DatagramStream;

class PacketSource {
 public:
  virtual ~PacketSource() = default;
  // The next 188-byte packet, valid until the next call; empty at the end (of the file, or of a live
  // source once stopped) or after an error, which error() then gives.
  virtual std::span<const uint8_t> Next() = 0;
  // Next() and the packets right behind it that a capture already holds, as one span of whole
  // 188-byte packets: no byte skipped between them, arrival() and skippedBytes() those of the first.
  // Readers of long captures take them a run at a time, not a call a packet.
  virtual std::span<const uint8_t> NextRun() { return Next(); }
  // Why the source could not be opened or read on, for people; empty while all is well.
  virtual std::string error() const = 0;
  // When the packet Next() gave last arrived, in 27 MHz ticks from the first packet: live sources
  // stamp packets on arrival; a capture has no arrival times, so nothing.
  virtual std::optional<int64_t> arrival() const = 0;
  // Bytes passed over to find the packets (garbage, cut packets, timestamps or Reed-Solomon bytes
  // are not counted).
  virtual int64_t skippedBytes() const = 0;
  // A live source's datagrams as read so far (their counts, the packets known lost); a capture has none.
  virtual const DatagramStream* datagrams() const { return nullptr; }
};
