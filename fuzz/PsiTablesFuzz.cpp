// Any bytes as a run of packets: each PID's packets go through a section reader of its own, and
// every section it hands on through the PAT, PMT, SDT and NIT readers (whose names go through the
// DVB character tables). The readers are also given the bytes themselves as one section, since the
// section reader only vouches for the CRC, not for the lengths inside. Nothing may read outside
// what it was given, whatever the lengths, pointers and counters say.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

#include "image/DevicePacket.h"
#include "image/TsHeader.h"
#include "ts/PsiTables.h"
#include "ts/SectionReader.h"

namespace {

void ReadAsEveryTable(std::span<const uint8_t> section) {
  (void)ReadPatSection(section);
  (void)ReadPmtSection(section);
  (void)ReadSdtSection(section);
  (void)ReadNitSection(section);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  ReadAsEveryTable(bytes);
  std::map<int, SectionReader> readers;
  for (std::size_t at = 0; at + kPacketSize <= size; at += kPacketSize) {
    DevicePacket packet;
    std::copy_n(data + at, kPacketSize, packet.begin());
    packet[0] = kTsSync;  // the capture reader's resync is fuzzed elsewhere; here the sections are
    readers[TsPid(packet)].Push(packet, ReadAsEveryTable);
  }
  return 0;
}
