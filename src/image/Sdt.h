#pragma once
// The SDT actual: one service descriptor per program. The section runs on from the first packet into
// continuation packets, so it is built in one contiguous buffer and then cut into packets; the reader
// joins the packets back into that buffer.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

// section_length of the SDT of `programs` programs: its head, one service per program and the CRC.
int SdtSectionLength(int programs);

// The first packet followed by the continuation payloads: (e + 1) x 188 bytes, 0xFF after the CRC.
std::vector<uint8_t> BuildSdtBuffer(const MuxConfig& cfg);

// The buffer as packets: its first 188 bytes, then every 184 bytes behind a continuation header.
std::vector<DevicePacket> SdtPackets(std::span<const uint8_t> buffer);

inline std::vector<DevicePacket> BuildSdt(const MuxConfig& cfg) { return SdtPackets(BuildSdtBuffer(cfg)); }

// The first packet and the payloads of the `continuations` packets after it, rejoined into the buffer
// BuildSdtBuffer made; nothing unless all of them are present.
std::optional<std::vector<uint8_t>> JoinSdtPackets(std::span<const uint8_t> packets, int continuations);

// The services of the first `programs` programs, in order, from the SDT that starts at the first
// packet of `packets`, as far as its buffer holds them; nothing unless every packet the SDT of that
// many programs takes is present and the section is a whole SDT actual (PID, table_id, CRC).
std::optional<std::vector<ServiceEntry>> ReadSdt(std::span<const uint8_t> packets, int programs);
