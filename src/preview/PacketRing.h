#pragma once
// The packets an input holds between reading and sending, in capture order: a ring that doubles
// when full, so taking from the front and adding at the back never allocate once it has grown to
// the input's need. Packets are named by their running number, which growing keeps.

#include <cstdint>
#include <vector>

#include "image/DevicePacket.h"

struct TimedPacket {
  DevicePacket packet;  // already on its output PID
  int64_t arrival = 0;  // 27 MHz ticks from the start of the capture
  int64_t index = 0;    // the packet's place in the capture
};

class PacketRing {
 public:
  PacketRing() : slots_(kFirstCapacity) {}

  uint64_t front() const { return front_; }  // the running number of the first packet held
  uint64_t back() const { return back_; }    // one past the last
  bool empty() const { return front_ == back_; }
  TimedPacket& operator[](uint64_t number) { return slots_[number & (slots_.size() - 1)]; }

  TimedPacket& PushBack() {
    if (back_ - front_ == slots_.size()) Grow();
    return (*this)[back_++];
  }
  void PopFront() { ++front_; }

 private:
  // A power of two, as every later size; small, so a short capture costs little to set up.
  static constexpr std::size_t kFirstCapacity = 64;

  void Grow() {
    std::vector<TimedPacket> larger(slots_.size() * 2);
    for (uint64_t n = front_; n != back_; ++n) larger[n & (larger.size() - 1)] = (*this)[n];
    slots_.swap(larger);
  }

  std::vector<TimedPacket> slots_;
  uint64_t front_ = 0, back_ = 0;
};
