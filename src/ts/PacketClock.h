#pragma once
// The time of packet n of a constant-rate stream in 27 MHz ticks, floor(n x 1504 x 27e6 / rate),
// kept exact by carrying the remainder instead of multiplying n out.

#include <cstdint>

#include "ts/TsFields.h"

class PacketClock {
 public:
  explicit PacketClock(int64_t bitRate)
      : step_(kBitsPerPacket * kPcrClockHz / bitRate),
        remainderStep_(kBitsPerPacket * kPcrClockHz % bitRate),
        bitRate_(bitRate) {}
  int64_t now() const { return ticks_; }
  void Advance() {
    ticks_ += step_;
    remainder_ += remainderStep_;
    if (remainder_ >= bitRate_) {
      remainder_ -= bitRate_;
      ++ticks_;
    }
  }

 private:
  int64_t step_;
  int64_t remainderStep_;
  int64_t bitRate_;
  int64_t ticks_ = 0;
  int64_t remainder_ = 0;
};
