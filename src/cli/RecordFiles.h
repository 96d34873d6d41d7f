#pragma once
// Reading and writing the files qrmux is given, with the tool's own messages on stderr and the
// system's cause beside them ("Cannot open input file. (No such file or directory)").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandFiles.h"
#include "config/AppPaths.h"
#include "config/MuxConfig.h"
#include "image/ImageParser.h"

// The Config folder beside qrmux (or where the Config rule puts it), made when missing: the image files,
// the transfer lock and the COMn links live there, as the window's do. nullopt after saying it cannot
// be made.
std::optional<AppPaths> WorkingPaths();

// False, after saying why ("Cannot open input file." / "File corrupted!"), when the record is unchanged.
// `prefix` starts each message, for a command whose every message names it ("qrmux scan: ").
bool LoadRecord(const InputSource& source, MuxConfig& cfg, std::string_view prefix = {});
// False, after "Error at Save.", when the file could not be written; a previous file is kept.
bool SaveRecord(const std::filesystem::path& path, const MuxConfig& cfg);
// The input's bytes up to `limit`, or nullopt after "NAME: Cannot open input file. (cause)".
std::optional<std::vector<uint8_t>> ReadInput(const InputSource& source, std::size_t limit,
                                              std::string_view prefix = {});
// A played-back image as Get reads it (bounded), or nullopt after saying it cannot be read.
std::optional<std::vector<uint8_t>> ReadImage(const InputSource& source);
// "Error in file." once per input map of the parsed image that is no map packet, as Get shows it.
// True when there was one: the image is not the device's whole configuration, so parse and get
// write nothing.
bool ReportBadMaps(const ParsedImage& parsed);
