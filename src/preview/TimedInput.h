#pragma once
// One input capture as the multiplexer sees it: the packets its map selects, on their output PIDs,
// each with its arrival time in 27 MHz ticks from the start of the capture. The time comes from
// the capture's own clock (the first PID found carrying a PCR, linear between its PCRs) or, when a
// constant rate is given, from the packet's position. The file is read as the packets are taken.
// PCRs that would time the capture at a rate outside the accepted input range are taken as a
// discontinuity, so an input's length is bounded by its size.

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
  struct Anchor {
    int64_t index;
    int64_t pcr;
    int64_t time;  // meaningful once the slope is known
  };

  const TimedPacket* ReadUntilTimed();
  bool ReadOne();  // false at the end of the file
  void OnPcr(int64_t index, int64_t pcr);
  // Times the held packets up to `lastIndex` on the line from the anchor with the current slope.
  void TimeHeldUpTo(int64_t lastIndex);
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
  int clockPid_ = -1;
  std::optional<Anchor> anchor_;
  int64_t slopeTicks_ = 0, slopePackets_ = 0;  // 0 packets: not known yet
  int64_t refusedRate_ = 0;                      // the last rate between two PCRs that was out of range
  // Selected packets from the front up to timedEnd_ have their arrival; the rest wait for a PCR.
  PacketRing held_;
  uint64_t timedEnd_ = 0;
  int64_t lastArrival_ = 0;
  bool ended_ = false;
  std::string error_;
};
