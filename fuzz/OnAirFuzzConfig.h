#pragma once
// The configuration the on-air fuzz targets check their bytes against: every kind of stream, at a
// rate whose pacing fits.

#include <memory>

#include "RecordBuilders.h"
#include "config/Pacing.h"

inline const MuxConfig& OnAirFuzzConfig() {
  static const std::unique_ptr<MuxConfig> cfg = [] {
    auto varied = VariedConfig(6);
    SetPacing(*varied, PacingForBitRate(38'000'000, true));
    return varied;
  }();
  return *cfg;
}
