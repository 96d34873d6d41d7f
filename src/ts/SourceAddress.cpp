#include "ts/SourceAddress.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {
constexpr std::string_view kScheme = "udp://";
constexpr std::string_view kInterfaceOption = "interface=";
constexpr std::string_view kForm = " (udp://[SOURCE@]GROUP:PORT, udp://ADDRESS:PORT or udp://@:PORT)";

// Multicast addresses have 1110 as their top four bits.
bool IsMulticast(uint32_t address) { return (address >> 28) == 0xE; }  // 224.0.0.0 to 239.255.255.255

// A dotted quad of four decimal numbers without leading zeros (inet_pton's strict form).
std::optional<uint32_t> ParseIpv4(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) return std::nullopt;
  in_addr parsed{};
  if (inet_pton(AF_INET, std::string(text).c_str(), &parsed) != 1) return std::nullopt;
  return ntohl(parsed.s_addr);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text).push_back('\'');
  return quoted;
}
}  // namespace

bool SourceAddress::multicast() const { return IsMulticast(address); }

std::string Ipv4Text(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string SourceAddress::ToString() const {
  std::string text(kScheme);
  if (source) text.append(Ipv4Text(*source)).push_back('@');
  if (address != 0) text.append(Ipv4Text(address));
  text.append(":").append(std::to_string(port));
  if (interface) text.append("?").append(kInterfaceOption).append(Ipv4Text(*interface));
  return text;
}

bool IsUdpSourceText(std::string_view text) { return text.starts_with(kScheme); }

SourceAddressParse ParseSourceAddress(std::string_view text) {
  const auto fault = [&](const std::string& why) { return SourceAddressParse{std::nullopt, Quoted(text) + ": " + why}; };
  if (!IsUdpSourceText(text)) return fault("not a live stream address" + std::string(kForm));
  std::string_view rest = text.substr(kScheme.size());

  SourceAddress parsed;
  if (const auto query = rest.find('?'); query != std::string_view::npos) {
    const std::string_view option = rest.substr(query + 1);
    rest = rest.substr(0, query);
    if (!option.starts_with(kInterfaceOption)) return fault("unknown option " + Quoted(option) + " (only ?interface=ADDRESS)");
    const std::string_view value = option.substr(kInterfaceOption.size());
    parsed.interface = ParseIpv4(value);
    if (!parsed.interface) return fault("the interface " + Quoted(value) + " is not an IPv4 address (A.B.C.D)");
  }
  // Two or more colons, or a bracket, can only be an IPv6 form such as "[::1]:5000" once the
  // option is gone.
  if (rest.find('[') != std::string_view::npos || std::count(rest.begin(), rest.end(), ':') > 1)
    return fault("IPv6 addresses are not supported; give an IPv4 address");

  const auto colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == rest.size()) return fault("no port" + std::string(kForm));
  const std::string_view portText = rest.substr(colon + 1);
  // At most five digits keeps stoi from overflowing; "70000" passes this check and is turned away
  // by the range check below.
  if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return fault("the port " + Quoted(portText) + " is not a number from 1 to 65535");
  const int port = std::stoi(std::string(portText));
  if (port < 1 || port > 65535) return fault("port " + std::to_string(port) + " is outside 1 to 65535");
  parsed.port = static_cast<uint16_t>(port);

  std::string_view host = rest.substr(0, colon);
  std::string_view sourceText;  // "@GROUP" and "@:PORT" name no source
  if (const auto at = host.find('@'); at != std::string_view::npos) {
    sourceText = host.substr(0, at);
    host = host.substr(at + 1);
  }
  if (!host.empty()) {
    const auto address = ParseIpv4(host);
    if (!address) return fault(Quoted(host) + " is not an IPv4 address (A.B.C.D; names are not looked up)");
    parsed.address = *address;
  }
  if (!sourceText.empty()) {
    parsed.source = ParseIpv4(sourceText);
    if (!parsed.source) return fault("the source " + Quoted(sourceText) + " is not an IPv4 address (A.B.C.D)");
    if (*parsed.source == 0 || IsMulticast(*parsed.source)) return fault("the source " + Quoted(sourceText) + " must be a unicast sender");
    // The host is parsed before this point, so multicast() already sees the group here.
    if (!parsed.multicast()) return fault("a source is given only with a multicast group (224.0.0.0 to 239.255.255.255)");
  }
  if (parsed.interface && !parsed.multicast()) return fault("?interface= is given only with a multicast group");
  return {parsed, {}};
}
