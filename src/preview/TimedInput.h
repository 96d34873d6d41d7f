#pragma once
// One input capture as the multiplexer sees it: the packets its map selects, on their output PIDs,
// each with its arrival time in 27 MHz ticks from the start of the capture. The time comes from
// the capture's own clock (the first PID found carrying a PCR, linear between its PCRs) or, when a
// constant rate is given, from the packet's position. The file is read as the packets are taken.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/ControlPackets.h"
#include "preview/PacketClock.h"
#include "preview/TsFileReader.h"

struct TimedPacket {
  DevicePacket packet;  // already on its output PID
  int64_t arrival = 0;
};

class TimedInput {
 public:
  // `constantRate` 0 takes the time from the capture's PCRs.
  TimedInput(const std::filesystem::path& path, const std::vector<MapEntry>& map, int64_t constantRate);

  const FileResult& result() const { return reader_.result(); }
  // The arrival time of the next packet, reading on as far as needed; nullopt at the end or when
  // the capture cannot be timed (timingError() then says why).
  std::optional<int64_t> PeekArrival();
  TimedPacket Take();  // after PeekArrival gave a time

  const std::string& timingError() const { return timingError_; }
  int64_t skippedBytes() const { return reader_.skippedBytes(); }
  int64_t bytesRead() const { return reader_.bytesRead(); }
  int64_t fileBytes() const { return reader_.fileBytes(); }

 private:
  struct Pending {
    int64_t index;
    DevicePacket packet;
  };
  struct Anchor {
    int64_t index;
    int64_t pcr;
    int64_t time;  // meaningful once the slope is known
  };

  bool ReadOne();  // false at the end of the file
  void OnPcr(int64_t index, int64_t pcr);
  // Times the pending packets up to `lastIndex` on the line from the anchor with the current slope.
  void TimePendingUpTo(int64_t lastIndex);
  void TimeAll();

  TsFileReader reader_;
  std::array<int16_t, 8192> outputPidOf_{};  // -1: not in the map
  std::optional<PacketClock> constantClock_;
  int64_t count_ = 0;
  int clockPid_ = -1;
  std::optional<Anchor> anchor_;
  int64_t slopeTicks_ = 0, slopePackets_ = 0;  // 0 packets: not known yet
  std::deque<Pending> pending_;
  std::deque<TimedPacket> ready_;
  int64_t lastArrival_ = 0;
  bool ended_ = false;
  std::string timingError_;
};
