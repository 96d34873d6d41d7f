#pragma once
// The NIT actual: the network name descriptor, no transport stream loop.

#include <optional>
#include <string>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"
#include "image/PacketReader.h"

DevicePacket BuildNit(const MuxConfig& cfg);

// The name in the NIT's network name descriptor, up to a zero byte, as much as the record's field
// holds; nothing when the packet is not the NIT or the name runs past it.
std::optional<std::string> ReadNetworkName(const PacketReader& packet);
