#pragma once
// The configuration image: header, eight input maps and a spare, the PCR packet, then PAT(s), NIT,
// SDT and one PMT per program, in that file order.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"
#include "sys/FileResult.h"

// Every packet of the image of `cfg`, the PAT carrying `psiVersion`.
std::vector<DevicePacket> BuildImagePackets(const MuxConfig& cfg, int psiVersion);

// Replaces `path` with the image, whole or not at all (AtomicFileWriter): a failed write leaves an
// older image as it was. The first failure's cause otherwise.
FileResult WriteImageFile(const std::filesystem::path& path, const MuxConfig& cfg, int psiVersion);
