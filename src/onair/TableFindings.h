#pragma once
// The device's tables on air against those the configuration's image announces: a finding for each
// section missing, differing (naming its fields) or not announced, and the tables that match.

#include <set>
#include <string>
#include <vector>

#include "check/ConfigurationCheck.h"
#include "config/MuxConfig.h"
#include "onair/TableSections.h"

inline constexpr std::string_view kTableMissing = "table-missing";
inline constexpr std::string_view kTableDiffers = "table-differs";
inline constexpr std::string_view kTableNotConfigured = "table-not-configured";

// `passedPmtPids`: the PIDs of PMTs the device passes from its input instead of generating, which
// are not compared. Adds a line to `matches` for each table as configured.
std::vector<Finding> TableFindings(const MuxConfig& cfg, const SectionMap& expected, const SectionMap& onAir,
                                   const std::set<int>& passedPmtPids, std::vector<std::string>& matches);
