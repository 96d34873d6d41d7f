// The tables on air against the configuration's: a table the device sends for another
// configuration is named by the field that differs, read by the same readers on both sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "OnAirFixture.h"
#include "RecordBuilders.h"
#include "onair/TableFindings.h"

namespace {

struct TableCase {
  const char* name;
  std::function<void(MuxConfig&)> onAir;  // what the device was given instead
  std::string message;
};

const TableCase kTableCases[] = {
    {"a service name", [](MuxConfig& cfg) { SetServiceName(cfg, 0, "Two"); },
     "SDT (PID 17) differs: service 1 service name: on air \"Two\", configured \"One\""},
    {"the network name", [](MuxConfig& cfg) { SetNetworkName(cfg, "Other"); },
     "NIT (PID 16) differs: network name: on air \"Other\", configured \"Net\""},
    {"a stream type", [](MuxConfig& cfg) { cfg.A.Programs[0].VideoType = 1; },
     "program 1 \"One\": PMT (PID 256) differs: stream 1 (PID 513) type: on air 0x1B, configured 0x02"},
    {"the PCR PID", [](MuxConfig& cfg) { cfg.A.Programs[0].PcrPidOut = kFixtureAudioPid; },
     "program 1 \"One\": PMT (PID 256) differs: PCR PID: on air 514, configured 513"},
    {"a PMT PID", [](MuxConfig& cfg) { cfg.A.PmtPidOfProgram[0] = cfg.A.Programs[0].PmtPid = 0x101; },
     "PAT (PID 0) differs: program 1 PMT PID: on air 257, configured 256"},
};

TEST(TableFindings, ATableForAnotherConfigurationNamesTheFieldThatDiffers) {
  const auto cfg = FixtureConfig();
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.name);
    MuxConfig other = *cfg;
    c.onAir(other);
    std::vector<std::string> matches;
    const auto findings = TableFindings(*cfg, ExpectedSections(*cfg), ExpectedSections(other), {}, matches);
    std::string messages;
    for (const Finding& f : findings) messages += f.message + "\n";
    EXPECT_NE(messages.find(c.message + "\n"), std::string::npos) << messages;
  }
}

// The head of the NIT on air changed (the CRC left stale: it is not compared).
TEST(TableFindings, AHeadThatDiffersIsNamedByItsFieldOrElseByItsFirstByte) {
  const auto cfg = FixtureConfig();
  const struct {
    std::function<void(SectionBytes&)> change;
    std::string message;  // the start of the finding's message
  } cases[] = {
      {[](SectionBytes& s) { s[7] = 5; }, "NIT (PID 16) differs: last_section_number: on air 5, configured 0"},
      {[](SectionBytes& s) { s[5] &= 0xFE; }, "NIT (PID 16) differs: current_next_indicator: on air 0, configured 1"},
      {[](SectionBytes& s) { s[1] ^= 0x30; },
       "NIT (PID 16) differs: bytes no reader decodes, the first of them byte 1:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    SectionMap onAir = ExpectedSections(*cfg);
    const auto nit = std::ranges::find_if(onAir, [](const auto& entry) { return entry.first.tableId == 0x40; });
    ASSERT_NE(nit, onAir.end());
    c.change(nit->second);
    std::vector<std::string> matches;
    const auto findings = TableFindings(*cfg, ExpectedSections(*cfg), onAir, {}, matches);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].message.substr(0, c.message.size()), c.message);
  }
}

TEST(TableFindings, TheSameTablesInAnotherVersionMatch) {
  const auto cfg = FixtureConfig();
  SectionMap onAir = ExpectedSections(*cfg);
  for (auto& [key, section] : onAir) section[5] ^= 0x3E;  // another version_number (the CRC left stale)
  std::vector<std::string> matches;
  EXPECT_TRUE(TableFindings(*cfg, ExpectedSections(*cfg), onAir, {}, matches).empty());
  EXPECT_EQ(matches.size(), 4u);  // PAT, NIT, SDT, PMT
}

}  // namespace
