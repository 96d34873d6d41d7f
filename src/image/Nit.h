#pragma once
// The NIT actual: the network name descriptor, no transport stream loop.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

DevicePacket BuildNit(const MuxConfig& cfg);

// The name in the network name descriptor of the NIT that is the first packet of `packets`, up to a
// zero byte, as much as the record's field holds; nothing when that packet is not a whole NIT actual
// (PID, table_id, CRC) or the name runs past it.
std::optional<std::string> ReadNetworkName(std::span<const uint8_t> packets);
