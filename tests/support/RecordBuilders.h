#pragma once
// Records for the tests of every layer to start from, built as the forms would leave them: each
// program's two PMT PID and service ID copies agree, absent streams carry the null PID.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/MuxConfig.h"
#include "config/Pacing.h"
#include "image/DevicePacket.h"

// A zero record on the heap (the record is 13,880 bytes).
std::unique_ptr<MuxConfig> NewConfig();

// Every stream of the program absent (PID 8191 in and out); types and flags stay as they are.
void SetNoStreams(ProgramEntry& program);

// Appends a program on `input` with no streams (every PID 8191) and a generated PMT; the caller
// adds streams to the returned entry. The provider name is the network name.
ProgramEntry& AddProgram(MuxConfig& cfg, int16_t input, int16_t pmtPid, uint16_t serviceId, const char* name);
void AddGhost(MuxConfig& cfg, int16_t input, int16_t pidIn, int16_t pidOut);
void SetNetworkName(MuxConfig& cfg, const char* name);
void SetServiceName(MuxConfig& cfg, int slot, const char* name);
void SetProviderName(MuxConfig& cfg, int slot, const char* name);
void SetPacing(MuxConfig& cfg, const Pacing& pacing);  // both blocks, as the bit-rate field does

// A program on input 1 from provider "Corvane", numbered by its slot k: PMT 0x100 + 0x10 k,
// service ID k + 1, PCR and video PMT + 1 -> PMT + 0x801, one audio stream PMT + 2 -> PMT + 0x802.
void AddSimpleProgram(MuxConfig& cfg, const char* name);

// A record of `programs` programs that the image carries completely: streams packed into the first
// slots, stream types from the table, names without padding surprises, output PIDs unique, and
// within the device's capacity. The programs cycle through every kind of stream the PMT knows
// (video of each type or none, AC-3, both subtitle kinds, PCR on video, on audio or on its own PID,
// PMT on the null PID), and ghost entries sit on inputs 1, 3 and 4. Throws std::logic_error when
// the record would exceed the device, so the test that asked for it fails.
std::unique_ptr<MuxConfig> VariedConfig(int programs);

// One program on input 2: PCR and video 101 -> 201, audio 102 -> 202, PCR adjusted.
std::unique_ptr<MuxConfig> OneProgramExample();

// The packets of an image as the one byte string the image file holds.
std::vector<uint8_t> Flatten(const std::vector<DevicePacket>& packets);

// What Get stores for a device holding `cfg`: its image parsed back into a zero record.
std::unique_ptr<MuxConfig> ReadBack(const MuxConfig& cfg);
