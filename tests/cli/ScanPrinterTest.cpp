// What qrmux scan prints of a scan, for people and for scripts: services with their streams, what a
// capture lacks (an SDT entry, a PMT, a clock) said rather than left blank.

#include "cli/ScanPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

// Input 2: a service described by the SDT, scrambled, with German DVB subtitles; one the SDT does
// not name, whose PMT never came; EIT on its PID; timed by the PCRs of PID 101 over 2 s, in
// 204-byte packets.
InputScan TimedInput() {
  InputScan input;
  input.input = 2;
  input.capture = "in.ts";
  input.transportStreamId = 7;
  input.packets = 2660;
  input.seconds27MHz = 2 * 27'000'000;
  input.timed = true;
  input.clockPid = 101;
  input.packetStride = 204;
  input.damagedSections = 1;
  input.skippedBytes = 3;
  ScannedService& news = input.services.emplace_back();
  news.serviceId = 1;
  news.name = "News";
  news.provider = "Lab";
  news.inSdt = true;
  news.pmtPid = 4096;
  news.pcrPid = 101;
  news.pmtFound = true;
  news.scrambled = true;
  news.rate = {1'500'000, 1'600'000};
  news.streams.push_back({101, 0x1B, ComponentKind::Video, "", std::nullopt, false, {}, {1'000'000, 1'100'000}});
  news.streams.push_back({103, 0x06, ComponentKind::Subtitle, "deu", uint8_t{0x10}, true, {}, {20'000, 40'000}});
  ScannedService& silent = input.services.emplace_back();
  silent.serviceId = 2;
  silent.pmtPid = 4097;
  input.pids = {{101, 1330, {1'000'000, 1'100'000}}, {0x12, 10, {7'520, 15'040}}};
  input.unannounced = {0x12};
  return input;
}

// Input 1: PCRs at a rate no input runs at, so nothing is timed; 5 packets with a transport error.
InputScan UntimedInput() {
  InputScan input;
  input.input = 1;
  input.capture = "slow.ts";
  input.packets = 20;
  input.transportErrors = 5;
  input.clockPid = 256;
  input.refusedRate = 1'000;
  input.pids = {{256, 20, {}}};
  input.unannounced = {256};
  return input;
}

TEST(ScanPrinter, TextSaysPerInputHowItWasTimedAndWhatEachServiceCarries) {
  std::ostringstream out;
  PrintScanText(out, ScanReport{{UntimedInput(), TimedInput()}});
  EXPECT_EQ(out.str(),
            "Input 1: slow.ts: no PAT, 20 packets (5 with transport_error_indicator set, left out of the timing and "
            "the rates), not timed: its PCRs on PID 256 time it at 1000 bit/s, and an input "
            "needs a rate in bit/s from 40000 to 216000000 (--input-rate 1=BITRATE times it), 0 damaged sections, "
            "0 bytes skipped.\n"
            "  No PAT came: every PID that carried packets is listed as unannounced.\n"
            "  Unannounced PID 256: rate not measured\n"
            "Input 2: in.ts: TS id 7, 2660 packets, timed by the PCRs of PID 101, 2.000 s read, 1 damaged section, "
            "3 bytes skipped, 204-byte packets, the 16 Reed-Solomon bytes after each passed over.\n"
            "  Service 1 \"News\" (provider \"Lab\"): PMT 4096, PCR 101, 1500000 bit/s, peak 1600000 bit/s, "
            "scrambled\n"
            "    PID 101: stream_type 0x1B video, 1000000 bit/s, peak 1100000 bit/s\n"
            "    PID 103: stream_type 0x06 subtitle deu (subtitling type 0x10), 20000 bit/s, peak 40000 bit/s, "
            "scrambled\n"
            "  Service 2 (not in the SDT): PMT 4097, no PMT came\n"
            "  Unannounced PID 18 (EIT): 7520 bit/s, peak 15040 bit/s\n");
}

TEST(ScanPrinter, APatWhoseSectionsDidNotAllComeIsSaidBySection) {
  InputScan input = UntimedInput();
  input.patSectionsMissing = {1, 4, 5, 6, 7, 9, 10};
  std::ostringstream out;
  PrintScanText(out, ScanReport{{input}});
  EXPECT_NE(out.str().find("  No whole PAT came: its sections 1, 4 to 7, 9, 10 never came; every PID that carried "
                           "packets is listed as unannounced.\n"),
            std::string::npos)
      << out.str();
  std::ostringstream printed;
  PrintScanJson(printed, ScanReport{{input}});
  EXPECT_EQ(nlohmann::json::parse(printed.str())["inputs"][0]["pat_sections_missing"],
            nlohmann::json::parse("[1, 4, 5, 6, 7, 9, 10]"));
}

// Names come from the capture (and the file name from the command line): no control character of
// theirs reaches the terminal, and no name forges a line of the report.
TEST(ScanPrinter, TextEscapesNamesAsTheOtherPrintersDo) {
  InputScan input = TimedInput();
  input.capture = "in\n.ts";
  input.services[0].name = "News\n  Service 999 \"Forged\"\x1b[2J";
  input.services[0].provider = "L\\ab\x7f\xc2\x9b";
  std::ostringstream out;
  PrintScanText(out, ScanReport{{input}});
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("Input 2: in\\u000a.ts: TS id 7, ", 0), 0u) << text;
  EXPECT_NE(text.find("\n  Service 1 \"News\\u000a  Service 999 \\\"Forged\\\"\\u001b[2J\" (provider "
                      "\"L\\\\ab\\u007f\\u009b\"): PMT 4096, "),
            std::string::npos)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
}

TEST(ScanPrinter, JsonGivesNullForWhatWasNotFound) {
  std::ostringstream out;
  PrintScanJson(out, ScanReport{{UntimedInput(), TimedInput()}});
  const nlohmann::json document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["format"], "qr7710-config-scan");
  EXPECT_EQ(document["version"], 1);
  const nlohmann::json& untimed = document["inputs"][0];
  EXPECT_EQ(untimed["timing"], "none");
  EXPECT_TRUE(untimed["transport_stream_id"].is_null());
  EXPECT_TRUE(untimed["seconds"].is_null());
  EXPECT_EQ(untimed["transport_errors"], 5);
  EXPECT_TRUE(untimed["unannounced_pids"][0]["bit_rate"].is_null());

  const nlohmann::json& timed = document["inputs"][1];
  EXPECT_EQ(timed["timing"], "pcr");
  EXPECT_EQ(timed["packet_size"], 204);
  EXPECT_EQ(timed["seconds"], 2.0);
  EXPECT_EQ(timed["transport_errors"], 0);
  const nlohmann::json& news = timed["services"][0];
  EXPECT_EQ(news["name"], "News");
  EXPECT_EQ(news["peak_bit_rate"], 1'600'000);
  EXPECT_EQ(news["streams"][1]["subtitling_type"], 0x10);
  EXPECT_EQ(news["streams"][1]["language"], "deu");
  EXPECT_TRUE(news["streams"][0]["language"].is_null());
  const nlohmann::json& silent = timed["services"][1];
  EXPECT_TRUE(silent["name"].is_null());
  EXPECT_EQ(silent["pmt_found"], false);
  EXPECT_TRUE(silent["pcr_pid"].is_null());
  EXPECT_TRUE(silent["bit_rate"].is_null());
  EXPECT_EQ(timed["unannounced_pids"].size(), 1u);
  EXPECT_EQ(timed["unannounced_pids"][0]["pid"], 0x12);
}

}  // namespace
