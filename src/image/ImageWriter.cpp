/*
 * Builds every packet of the image in file order and writes them in one atomic replacement. The
 * header is emitted only when there are programs or ghost entries. Its size field counts all
 * packets through the last PMT, or just the control packets for a ghost-only image.
 */
#include "image/ImageWriter.h"

#include <span>

#include "image/ControlPackets.h"
#include "image/ImageLayout.h"
#include "image/Nit.h"
#include "image/Pat.h"
#include "image/Pmt.h"
#include "image/Sdt.h"
#include "sys/AtomicFile.h"

namespace {

void Append(std::vector<DevicePacket>& image, const std::vector<DevicePacket>& packets) {
  image.insert(image.end(), packets.begin(), packets.end());
}

}  // namespace

std::vector<DevicePacket> BuildImagePackets(const MuxConfig& cfg, int psiVersion) {
  const int n = StoredProgramCount(cfg);
  const PsiLayout layout = PsiLayout::ForPrograms(n);
  std::vector<DevicePacket> image;
  image.reserve(static_cast<std::size_t>(layout.PacketCount()));

  // Without programs and ghost entries there is nothing to pace: the image starts at the first map.
  if (n > 0 || StoredGhostCount(cfg) > 0) {
    // Example: 3 programs give one PAT section and no SDT continuation, so 17 packets and a size
    // of 3196 bytes. Ghosts alone give 11 packets, 2068 bytes.
    const int packets = n > 0 ? layout.PacketCount() : kControlPacketsWithHeader;
    image.push_back(BuildHeaderPacket(static_cast<uint16_t>(PacketOffset(packets)), ActivePacing(cfg)));
  }
  // The eight maps, the spare and the PCR packet are written even when the image is otherwise
  // empty.
  for (int i = 0; i < kInputMapPackets; ++i) image.push_back(BuildInputMapPacket(cfg, i));
  image.push_back(BuildSpareMapPacket());
  image.push_back(BuildPcrPacket(cfg));
  // The tables are appended only when there are programs, in the order PsiLayout's indices expect.
  if (n > 0) {
    Append(image, BuildPat(cfg, psiVersion));
    image.push_back(BuildNit(cfg));
    Append(image, BuildSdt(cfg));
    for (int k = 0; k < n; ++k) image.push_back(BuildPmt(cfg, k));
  }
  return image;
}

FileResult WriteImageFile(const std::filesystem::path& path, const MuxConfig& cfg, int psiVersion) {
  const std::vector<DevicePacket> image = BuildImagePackets(cfg, psiVersion);
  return WriteFileAtomically(path, PacketBytes(image));
}
