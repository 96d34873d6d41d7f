/*
 * Builds datagrams of transport stream packets, either bare or behind an RTP header with optional
 * CSRCs, extension and padding, and sends them over IPv4 UDP; multicast goes out through loopback.
 * WaitListening polls the kernel's UDP table until the port appears, so a test sends only after
 * the receiver has bound it.
 */
#include "UdpSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

std::vector<uint8_t> PlainDatagram(std::span<const DevicePacket> packets) {
  std::vector<uint8_t> datagram;
  for (const DevicePacket& packet : packets) datagram.insert(datagram.end(), packet.begin(), packet.end());
  return datagram;
}

std::vector<uint8_t> RtpDatagram(uint16_t sequence, std::span<const DevicePacket> packets, const RtpLayout& layout) {
  const bool extended = layout.extensionWords > 0;
  // The header is 12 fixed bytes, plus 4 per CSRC, plus 4 for an extension header and 4 per
  // extension word. For example, 2 CSRCs and 1 word give 28 bytes, ahead of 1316 bytes for 7
  // packets.
  const std::size_t header = 12 + 4 * static_cast<std::size_t>(layout.csrcs) + (extended ? 4 + 4 * static_cast<std::size_t>(layout.extensionWords) : 0);
  const std::size_t payload = packets.size() * kPacketSize;
  std::vector<uint8_t> datagram(header + payload + static_cast<std::size_t>(layout.padding), 0xCC);  // CSRCs and extension: any bytes
  // Version 2 goes in the top bits, then the padding and extension bits, and the CSRC count in the
  // low bits. The marker bit stays clear, and the timestamp bytes keep 0xCC.
  datagram[0] = static_cast<uint8_t>(0x80 | (layout.padding > 0 ? 0x20 : 0) | (extended ? 0x10 : 0) | layout.csrcs);
  datagram[1] = static_cast<uint8_t>(layout.payloadType);
  datagram[2] = static_cast<uint8_t>(sequence >> 8);
  datagram[3] = static_cast<uint8_t>(sequence);
  for (int i = 0; i < 4; ++i) datagram[8 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(layout.ssrc >> (24 - 8 * i));
  if (extended) {
    const std::size_t at = 12 + 4 * static_cast<std::size_t>(layout.csrcs);
    datagram[at + 2] = 0;
    // Only the low byte of the extension length in words is written; the profile bytes keep 0xCC.
    datagram[at + 3] = static_cast<uint8_t>(layout.extensionWords);
  }
  for (std::size_t i = 0; i < packets.size(); ++i) std::copy(packets[i].begin(), packets[i].end(), datagram.begin() + static_cast<std::ptrdiff_t>(header + i * kPacketSize));
  // The last padding byte holds the padding count, as RTP requires.
  if (layout.padding > 0) datagram.back() = static_cast<uint8_t>(layout.padding);
  return datagram;
}

UdpSender::UdpSender(uint32_t from) : socket_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (!ok()) return;
  const in_addr loopback{htonl(kLoopback)};
  const unsigned char on = 1;
  setsockopt(socket_.get(), IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
  // Multicast leaves through loopback and is looped back, so receivers on this host get it. A
  // `from` of 0 leaves the socket unbound.
  setsockopt(socket_.get(), IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on);
  if (from == 0) return;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  // A failed bind closes the socket, which ok() then reports.
  if (bind(socket_.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) socket_.reset();
}

bool UdpSender::Send(uint32_t address, uint16_t port, std::span<const uint8_t> datagram) const {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(port);
  // True only when the whole datagram went out in one call.
  return sendto(socket_.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(datagram.size());
}

bool WaitListening(uint16_t port, std::chrono::milliseconds patience) {
  // Looking, not binding: a probe bound to the port, however briefly, could refuse the listener.
  char bound[8];
  // /proc/net/udp shows the local port as four uppercase hex digits after a colon, so port 5004 is
  // ":138C". Only IPv4 sockets are listed there.
  std::snprintf(bound, sizeof bound, ":%04X", static_cast<unsigned>(port));
  const auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local;
      if (fields >> slot >> local && local.size() > 5 && local.compare(local.size() - 5, 5, bound) == 0) return true;
    }
    // The table is always read at least once, even with zero patience, and then every 20 ms.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
