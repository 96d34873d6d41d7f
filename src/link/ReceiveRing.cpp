/*
 * Copies whole packets into and out of fixed slots, and each side advances only its own index.
 */
#include "link/ReceiveRing.h"

#include <algorithm>

bool ReceiveRing::Push(PacketView packet) {
  const uint32_t at = write_.load(std::memory_order_relaxed);
  const uint32_t next = Next(at);
  // Next equal to read means full, so one slot always stays empty.
  if (next == read_.load(std::memory_order_acquire)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  std::copy(packet.begin(), packet.end(), slots_[at].begin());
  // Stored only after the copy, so the consumer never sees a half-filled slot.
  write_.store(next, std::memory_order_release);
  return true;
}

bool ReceiveRing::Take(std::span<uint8_t, kPacketSize> destination) {
  const uint32_t at = read_.load(std::memory_order_relaxed);
  if (at == write_.load(std::memory_order_acquire)) return false;
  std::copy(slots_[at].begin(), slots_[at].end(), destination.begin());
  read_.store(Next(at), std::memory_order_release);
  return true;
}
