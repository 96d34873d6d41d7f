#pragma once
// Where a live stream is read from, as typed: udp://[SOURCE@]GROUP:PORT for a multicast group
// (SOURCE for a source-specific join), udp://ADDRESS:PORT for unicast to one local address, and
// udp://@:PORT or udp://:PORT for unicast to any local address. `?interface=ADDRESS` picks the
// local interface a multicast group is joined on (the route to the group decides otherwise).
// IPv4 only, in figures: names are not looked up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SourceAddress {
  uint32_t address = 0;  // host order: the group, or the local unicast address (0: any)
  uint16_t port = 0;
  std::optional<uint32_t> source;     // the only sender a multicast group is heard from
  std::optional<uint32_t> interface;  // the local address a multicast group is joined on

  bool multicast() const;
  std::string ToString() const;  // as it would be typed, for messages
};

struct SourceAddressParse {
  std::optional<SourceAddress> address;
  std::string error;  // for people, naming the text and what is wrong with it; empty when parsed
};

// True when `text` asks for a live stream (it starts "udp://"), whether or not it is a valid one.
bool IsUdpSourceText(std::string_view text);
SourceAddressParse ParseSourceAddress(std::string_view text);
std::string Ipv4Text(uint32_t address);
