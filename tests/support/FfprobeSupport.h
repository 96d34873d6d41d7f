#pragma once
// Runs ffmpeg's tools from the tests that check our streams with an independent reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

// Runs `command` through the shell with its standard error going to `log`; a failure carries the
// command and what it wrote there.
::testing::AssertionResult RunLogged(const std::string& command, const std::filesystem::path& log);

// ffprobe's JSON answer on `ts` with `options` ("-show_programs -show_streams", ...); its output and
// messages are kept beside `ts`. A failure says why: ffprobe not installed, failed, or no JSON.
::testing::AssertionResult ProbeJson(const std::filesystem::path& ts, const std::string& options,
                                     nlohmann::json& probed);
