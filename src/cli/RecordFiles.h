#pragma once
// Reading and writing the files qrmux is given, with the tool's own messages on stderr and the
// system's cause beside them ("Cannot open input file. (No such file or directory)").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "image/ImageParser.h"
#include "sys/FileResult.h"

// " (cause)" to follow a message, or nothing when there is no cause.
std::string CauseText(const FileResult& result);

// False, after saying why ("Cannot open input file." / "File corrupted!"), when the record is unchanged.
bool LoadRecord(const std::filesystem::path& path, MuxConfig& cfg);
// False, after "Error at Save.", when the file could not be written; a previous file is kept.
bool SaveRecord(const std::filesystem::path& path, const MuxConfig& cfg);
// A played-back image as Get reads it (bounded), or nullopt after saying it cannot be read.
std::optional<std::vector<uint8_t>> ReadImage(const std::filesystem::path& path);
// "Error in file." once per input map of the parsed image that is no map packet, as Get shows it.
// True when there was one: the image is not the device's whole configuration, so parse and get
// write nothing.
bool ReportBadMaps(const ParsedImage& parsed);
