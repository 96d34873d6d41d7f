// Any bytes as the multiplexer's output, checked against a configuration with every kind of stream:
// packets (their sync byte set; the capture reader's resync is fuzzed elsewhere) through the on-air
// check, with bytes passed over and arrival times taken from the input too, then its report. The
// bytes themselves are also compared, as an on-air section, with each section the configuration
// announces, since the check's section reader vouches only for the CRC. Nothing may read outside
// what it was given, divide by zero or overflow, whatever the counters, PCRs and tables say.

#include <cstddef>
#include <cstdint>
#include <span>

#include "OnAirFuzzConfig.h"
#include "image/DevicePacket.h"
#include "onair/OnAirCheck.h"
#include "onair/TableDifferences.h"
#include "onair/TableSections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  static const SectionMap expected = ExpectedSections(OnAirFuzzConfig());
  if (size >= 12)
    for (const auto& [key, section] : expected)
      if (section[0] == data[0]) (void)SectionDifferences(bytes, section);

  // The first byte chooses a live source (arrival times from each packet's last bytes) or a capture.
  const bool live = size > 0 && (data[0] & 1) != 0;
  static const auto expectation = ExpectOnAir(OnAirFuzzConfig());  // once: the tables take far longer than an input
  OnAirCheck check(expectation);
  int64_t skipped = 0;
  for (std::size_t at = 1; at + kPacketSize <= size; at += kPacketSize) {
    DevicePacket packet;
    std::copy_n(data + at, kPacketSize, packet.begin());
    skipped += packet[0] == kTsSync ? 0 : packet[0];  // a packet not in sync: bytes passed over before it
    packet[0] = kTsSync;
    const std::optional<int64_t> arrival =
        live ? std::optional<int64_t>(int64_t{packet[kPacketSize - 1]} << 16 | packet[kPacketSize - 2]) : std::nullopt;
    check.Push(packet, arrival, skipped);
  }
  (void)check.Report();
  check.Finish();
  (void)check.Report();
  return 0;
}
