#pragma once
// One input capture as the multiplexer sees it: the packets its map selects, on their output PIDs,
// each with its arrival time in 27 MHz ticks from the start of the capture. The time comes from
// the capture's own clock (ts/PcrTimeline: every PCR of the clock PID where it says, linear between
// them, and no capture longer than its packets at the lowest input rate) or, when a constant rate is
// given, from the packet's position. The file is read as the packets are taken.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/ControlPackets.h"
#include "image/TsHeader.h"
#include "ts/PacketClock.h"
#include "ts/PcrTimeline.h"
#include "preview/PacketRing.h"
#include "ts/TsFileReader.h"

class TimedInput {
 public:
  // `constantRate` 0 takes the time from the capture's PCRs; `afterBlock` as TsFileReader takes it.
  TimedInput(const std::filesystem::path& path, const std::vector<MapEntry>& map, int64_t constantRate,
             std::function<bool()> afterBlock = {});

  const FileResult& result() const { return reader_.result(); }
  // The next packet in arrival order, reading on as far as needed; null at the end, or when the
  // capture gives nothing to send (error() then says why). Valid until Pop().
  const TimedPacket* Peek() { return timedEnd_ != held_.front() ? &held_[held_.front()] : ReadUntilTimed(); }
  void Pop() { held_.PopFront(); }

  // Why the capture gives nothing to send: it holds no packet its map takes, or cannot be timed.
  const std::string& error() const { return error_; }
  int64_t skippedBytes() const { return reader_.skippedBytes(); }
  int64_t bytesRead() const { return reader_.bytesRead(); }
  int64_t fileBytes() const { return reader_.fileBytes(); }
  std::size_t packetStride() const { return reader_.packetStride(); }

 private:
  const TimedPacket* ReadUntilTimed();
  bool ReadOne();  // false at the end of the file
  // Times the held packets up to the reading on the line from the last reading to it.
  void TimeHeldUpTo(const PcrTimeline::Reading& reading);
  // Times the held packets up to `lastIndex` at the rate found last.
  void TimeHeldAfterLastReading(int64_t lastIndex);
  void TimeAll();
  // At the end of the capture: the reason when the map took nothing from it.
  std::string NothingTaken() const;
  // Why PCRs were found but none timed the capture.
  std::string RefusedRate() const;

  std::filesystem::path path_;
  TsFileReader reader_;
  std::array<int16_t, kPidCount> outputPidOf_{};  // -1: not in the map
  std::optional<PacketClock> constantClock_;
  int64_t count_ = 0;
  int64_t nullCount_ = 0;
  int64_t taken_ = 0;  // packets the map selected
  PcrTimeline clock_;
  PcrTimeline::Reading lastReading_;  // packet 0 is at 0
  // Selected packets from the front up to timedEnd_ have their arrival; the rest wait for a PCR.
  PacketRing held_;
  uint64_t timedEnd_ = 0;
  int64_t lastArrival_ = 0;
  bool ended_ = false;
  std::string error_;
};
