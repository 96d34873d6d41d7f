#pragma once
// The on-air check's fixture: one configuration and the preview's output of it, made from a
// hand-made capture whose every packet is known, to be checked whole or damaged.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/MuxConfig.h"
#include "image/DevicePacket.h"

inline constexpr int64_t kFixtureRate = 2'000'000;
inline constexpr int kFixturePmtPid = 0x100;
inline constexpr int kFixtureVideoPid = 0x201;  // video and PCR
inline constexpr int kFixtureAudioPid = 0x202;
inline constexpr int kFixtureGhostPid = 0x250;

// Program "One" on input 1: PCR and video 0x101 -> 0x201 with PCR adjust, audio 0x102 -> 0x202,
// PMT 0x100; a ghost 0x150 -> 0x250. The output runs at `rate` (Byte mode).
std::unique_ptr<MuxConfig> FixtureConfig(int64_t rate = kFixtureRate);

// The preview of `cfg` from six seconds of input capture (PCRs every 30 ms).
std::vector<DevicePacket> FixtureOutput(const MuxConfig& cfg);

// The packet slot `seconds` into the fixture's output.
std::size_t FixtureSlotAt(double seconds);
// Damage a line or a device does, each giving one finding: the audio's continuity counters jump
// by 3 from 3 s on; 20 null packets from 1 s on become PID 0x300, counting.
void JumpAudioContinuity(std::vector<DevicePacket>& packets);
void LeakPid0x300(std::vector<DevicePacket>& packets);
