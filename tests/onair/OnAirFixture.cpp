/*
 * Builds the on-air tests' fixture: one configuration, the preview's output of it, and damage
 * applied to that output at fixed stream times. FixtureOutput writes a synthetic capture to a
 * temporary directory, runs the preview over it and cuts the collected bytes into packets.
 * FixtureSlotAt turns seconds into packet slots at kFixtureRate, which tells the damage functions
 * where to start.
 */
#include "OnAirFixture.h"

#include <gtest/gtest.h>

#include "CaptureBuilders.h"
#include "FileTestSupport.h"
#include "RecordBuilders.h"
#include "config/Pacing.h"
#include "image/PsiSection.h"
#include "preview/PreviewMux.h"
#include "ts/TsFields.h"

std::unique_ptr<MuxConfig> FixtureConfig(int64_t rate) {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Net");
  cfg->A.TransportStreamId = 7;
  ProgramEntry& p = AddProgram(*cfg, 1, kFixturePmtPid, 1, "One");
  p.PcrPidIn = p.VideoPidIn = 0x101;
  p.PcrPidOut = p.VideoPidOut = kFixtureVideoPid;
  p.Audio[0].PidIn = 0x102;
  p.Audio[0].PidOut = kFixtureAudioPid;
  p.PcrAdjust = 1;
  AddGhost(*cfg, 1, 0x150, kFixtureGhostPid);
  SetPacing(*cfg, PacingForBitRate(rate, true));
  return cfg;
}

std::vector<DevicePacket> FixtureOutput(const MuxConfig& cfg) {
  TempDir dir;
  const auto capture = dir.path() / "in1.ts";
  WriteCapture(capture, Capture(4000, 0x101, {{0x102, 5}, {0x150, 7}}));
  PreviewOptions options;
  options.inputs = {{1, capture, 0}};
  std::vector<uint8_t> bytes;
  const PreviewReport report = RunPreview(cfg, options, [&bytes](std::span<const uint8_t> block) {
    bytes.insert(bytes.end(), block.begin(), block.end());
    return true;
  });
  EXPECT_EQ(report.error, "");
  EXPECT_EQ(report.Dropped(), 0);
  // Integer division drops any trailing partial packet the preview emitted.
  std::vector<DevicePacket> packets(bytes.size() / kPacketSize);
  for (std::size_t i = 0; i < packets.size(); ++i)
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kPacketSize), kPacketSize, packets[i].begin());
  return packets;
}

// Truncates toward zero, so a time inside a slot gives the slot in progress.
std::size_t FixtureSlotAt(double seconds) { return static_cast<std::size_t>(seconds * kFixtureRate / kBitsPerPacket); }

void JumpAudioContinuity(std::vector<DevicePacket>& packets) {
  for (std::size_t i = FixtureSlotAt(3); i < packets.size(); ++i)
    if (TsPid(packets[i]) == kFixtureAudioPid) SetContinuity(packets[i], (packets[i][3] & 0x0F) + 3);
}

void LeakPid0x300(std::vector<DevicePacket>& packets) {
  int counter = 0;
  // There is no bound on i, so the output must hold 20 null packets after 1 s.
  for (std::size_t i = FixtureSlotAt(1); counter < 20; ++i)
    if (TsPid(packets[i]) == kNullPid) {
      SetTsPid(packets[i], 0x300);
      // The leaked packets count up from 0 so the leak is the finding, not their continuity.
      SetContinuity(packets[i], counter++);
    }
}
