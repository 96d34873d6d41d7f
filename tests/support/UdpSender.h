#pragma once
// Datagrams as IP gateways send transport streams (bare packets, or behind an RTP header) and a
// socket to send them to this machine, for the live source's tests and benchmark.

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "image/DevicePacket.h"
#include "sys/OwnedFd.h"

struct RtpLayout {
  int csrcs = 0;           // contributing-source identifiers after the fixed header
  int extensionWords = 0;  // a header extension of this many 32-bit words (none when 0)
  int padding = 0;         // bytes of padding at the end, the last one giving their count
  int payloadType = 33;    // MP2T
  uint32_t ssrc = 0xCCCCCCCC;  // the sender's synchronisation source
};

std::vector<uint8_t> PlainDatagram(std::span<const DevicePacket> packets);
std::vector<uint8_t> RtpDatagram(uint16_t sequence, std::span<const DevicePacket> packets, const RtpLayout& layout = {});

class UdpSender {
 public:
  // A socket sending from `from` (host order; 0: the kernel's choice); multicast leaves through
  // the loopback interface and comes back to this machine.
  explicit UdpSender(uint32_t from = 0);
  bool ok() const { return socket_.get() >= 0; }
  bool Send(uint32_t address, uint16_t port, std::span<const uint8_t> datagram) const;

 private:
  OwnedFd socket_;
};

inline constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

// Waits until a socket of this machine is bound to UDP `port` (the kernel's table says so), so a
// stream sent to another process loses nothing at its start; false when none is within `patience`.
bool WaitListening(uint16_t port, std::chrono::milliseconds patience);
