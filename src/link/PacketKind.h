#pragma once
// What a packet on the link is, told from its bytes alone, for people reading a link trace: the
// device's control packets by type ("command stop", "load", "header 2256 bytes", "map input 2",
// "PCR lists") and the image's table packets by PID and table id ("PAT version 1", "NIT", "SDT",
// "SDT continuation", "PMT program 101"). Anything else is named by its sync byte or PID.

#include <string>

#include "image/DevicePacket.h"

std::string PacketKind(const DevicePacket& packet);
