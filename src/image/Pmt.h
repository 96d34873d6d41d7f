#pragma once
// The PMT of one program, one packet. A program whose PMT the device is not to generate gets the
// same section on the null PID, with its PMT PID in the packet's last two bytes.

#include <cstddef>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"
#include "image/PacketReader.h"

// An elementary stream's entry in the PMT's loop before its descriptors: stream_type, elementary_PID
// and ES_info_length.
inline constexpr std::size_t kEsEntryHeaderSize = 5;
inline constexpr std::size_t kEsInfoLengthAt = 3;  // within the entry

DevicePacket BuildPmt(const MuxConfig& cfg, int k);

// Reads program k's PMT back from `packet`: service_id always, the rest only when the packet carries
// the PMT PID the PAT gave program k and a section that fits it. Streams go into the first free
// slots of their kind, in PMT order.
void ReadPmt(const PacketReader& packet, MuxConfig& cfg, int k);
