#pragma once
// What the commands that read input captures (preview, scan) take as "--input N=FILE" and
// "--input-rate N=BITRATE": an input number 1..4, then the value.

#include <optional>
#include <string>
#include <utility>

// "with N from 1 to 4", for the usage messages of those options.
std::string InputNumbers();

// The input and the value of "N=VALUE", or nullopt when N is no input or the value is missing.
std::optional<std::pair<int, std::string>> InputAssignment(const std::string& text);
