#include "image/TableStream.h"

#include <array>

#include "image/ImageWriter.h"
#include "image/PsiSection.h"
#include "image/TsHeader.h"
#include "sys/AtomicFile.h"

namespace {

// Control packets carry their own sync byte; a table packet on the null PID is a PMT the device
// keeps to itself.
bool IsAnnouncedTablePacket(const DevicePacket& packet) { return packet[0] == kTsSync && TsPid(packet) != kNullPid; }

}  // namespace

std::vector<DevicePacket> BuildTableStream(const MuxConfig& cfg, int psiVersion, int repeats) {
  std::vector<DevicePacket> tables;
  for (const DevicePacket& packet : BuildImagePackets(cfg, psiVersion))
    if (IsAnnouncedTablePacket(packet)) tables.push_back(packet);

  // The section bytes stay exactly the image's. Only the continuity counter changes: the image gives
  // every packet 0, which a demultiplexer takes for repeated packets or a broken multi-packet section.
  std::array<uint8_t, kPidCount> counters{};
  std::vector<DevicePacket> stream;
  for (int r = 0; r < repeats; ++r) {
    for (DevicePacket packet : tables) {
      uint8_t& counter = counters[static_cast<std::size_t>(TsPid(packet))];
      SetContinuity(packet, counter++);  // wraps at 256, a multiple of the counter's 16
      stream.push_back(packet);
    }
  }
  return stream;
}

FileResult WriteTableStreamFile(const std::filesystem::path& path, const MuxConfig& cfg, int psiVersion, int repeats) {
  const std::vector<DevicePacket> stream = BuildTableStream(cfg, psiVersion, repeats);
  return WriteFileAtomically(path, PacketBytes(stream));
}
