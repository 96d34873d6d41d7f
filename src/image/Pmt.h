#pragma once
// The PMT of one program, one packet. A program whose PMT the device is not to generate gets the
// same section on the null PID, with its PMT PID in the packet's last two bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

// An elementary stream's entry in the PMT's loop before its descriptors: stream_type, elementary_PID
// and ES_info_length.
inline constexpr std::size_t kEsEntryHeaderSize = 5;
inline constexpr std::size_t kEsInfoLengthAt = 3;  // within the entry

DevicePacket BuildPmt(const MuxConfig& cfg, int k);

// The program_number bytes of the PMT packet that starts `packets`, whatever else the packet holds.
uint16_t PmtProgramNumber(std::span<const uint8_t> packets);

// `program` as the PMT that is the first packet of `packets` describes it: its streams in the first
// slots of their kind, in PMT order, the other slots as they were. Nothing when that packet does not
// carry `pmtPid` (the PID the PAT gave the program) or is not a whole PMT section (table_id, length,
// CRC, descriptor loops inside it).
std::optional<ProgramEntry> ReadPmt(std::span<const uint8_t> packets, int16_t pmtPid, ProgramEntry program);
