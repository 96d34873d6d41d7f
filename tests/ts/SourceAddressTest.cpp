#include "ts/SourceAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
// Packs four octets into one host-order value, the first octet highest: Ip(127, 0, 0, 1) is
// 0x7F000001.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

struct ValidCase {
  const char* text;
  uint32_t address;
  uint16_t port;
  // Empty when the text names no source or interface.
  std::optional<uint32_t> source;
  std::optional<uint32_t> interface;
  bool multicast;
  const char* written;  // as ToString gives it back
};

TEST(SourceAddressTest, ReadsEveryFormOfAddress) {
  const ValidCase cases[] = {
      {"udp://239.1.2.3:5000", Ip(239, 1, 2, 3), 5000, {}, {}, true, "udp://239.1.2.3:5000"},
      {"udp://@239.1.2.3:5000", Ip(239, 1, 2, 3), 5000, {}, {}, true, "udp://239.1.2.3:5000"},
      {"udp://10.0.0.9@232.0.0.1:1234", Ip(232, 0, 0, 1), 1234, Ip(10, 0, 0, 9), {}, true, "udp://10.0.0.9@232.0.0.1:1234"},
      {"udp://239.1.2.3:5000?interface=192.168.1.4", Ip(239, 1, 2, 3), 5000, {}, Ip(192, 168, 1, 4), true,
       "udp://239.1.2.3:5000?interface=192.168.1.4"},
      {"udp://@:1", 0, 1, {}, {}, false, "udp://:1"},
      {"udp://:65535", 0, 65535, {}, {}, false, "udp://:65535"},
      {"udp://127.0.0.1:5000", Ip(127, 0, 0, 1), 5000, {}, {}, false, "udp://127.0.0.1:5000"},
      {"udp://224.0.0.0:5000", Ip(224, 0, 0, 0), 5000, {}, {}, true, "udp://224.0.0.0:5000"},
      {"udp://240.0.0.1:5000", Ip(240, 0, 0, 1), 5000, {}, {}, false, "udp://240.0.0.1:5000"},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.text);
    const SourceAddressParse parsed = ParseSourceAddress(c.text);
    ASSERT_TRUE(parsed.address) << parsed.error;
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.address->address, c.address);
    EXPECT_EQ(parsed.address->port, c.port);
    EXPECT_EQ(parsed.address->source, c.source);
    EXPECT_EQ(parsed.address->interface, c.interface);
    EXPECT_EQ(parsed.address->multicast(), c.multicast);
    EXPECT_EQ(parsed.address->ToString(), c.written);
  }
}

struct InvalidCase {
  std::string text;
  const char* says;  // part of the message
};

TEST(SourceAddressTest, RefusesFaultyAddressesSayingWhatIsWrong) {
  const InvalidCase cases[] = {
      {"239.1.2.3:5000", "not a live stream address"},
      {"UDP://239.1.2.3:5000", "not a live stream address"},
      {"udp://", "no port"},
      {"udp://239.1.2.3", "no port"},
      {"udp://239.1.2.3:", "no port"},
      {"udp://239.1.2.3:0", "port 0 is outside 1 to 65535"},
      {"udp://239.1.2.3:65536", "port 65536 is outside 1 to 65535"},
      {"udp://239.1.2.3:99999", "outside 1 to 65535"},
      {"udp://239.1.2.3:123456", "'123456' is not a number"},
      {"udp://239.1.2.3:-5", "'-5' is not a number"},
      {"udp://239.1.2.3:+5", "'+5' is not a number"},
      {"udp://239.1.2.3:50 00", "'50 00' is not a number"},
      {"udp://239.1.2.3:5000x", "'5000x' is not a number"},
      {"udp://239.1.2:5000", "'239.1.2' is not an IPv4 address"},
      {"udp://239.1.2.256:5000", "'239.1.2.256' is not an IPv4 address"},
      {"udp://239.01.2.3:5000", "'239.01.2.3' is not an IPv4 address"},
      {"udp:// 239.1.2.3:5000", "' 239.1.2.3' is not an IPv4 address"},
      {"udp://example.com:5000", "names are not looked up"},
      {std::string("udp://1.2.3.4\0junk:5000", 23), "is not an IPv4 address"},
      {"udp://[ff02::1]:5000", "IPv6 addresses are not supported"},
      {"udp://ff02::1:5000", "IPv6 addresses are not supported"},
      {"udp://10.0.0.9@10.0.0.1:5000", "a source is given only with a multicast group"},
      {"udp://10.0.0.9@:5000", "a source is given only with a multicast group"},
      {"udp://239.0.0.9@239.0.0.1:5000", "must be a unicast sender"},
      {"udp://0.0.0.0@239.0.0.1:5000", "must be a unicast sender"},
      {"udp://10.0.0.x@239.0.0.1:5000", "the source '10.0.0.x' is not an IPv4 address"},
      {"udp://239.1.2.3:5000?ttl=4", "unknown option 'ttl=4'"},
      {"udp://239.1.2.3:5000?interface=eth0", "the interface 'eth0' is not an IPv4 address"},
      {"udp://127.0.0.1:5000?interface=127.0.0.1", "?interface= is given only with a multicast group"},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.text);
    const SourceAddressParse parsed = ParseSourceAddress(c.text);
    EXPECT_FALSE(parsed.address);
    // The error need only contain the expected words.
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}
}  // namespace
