#pragma once
// The JSON documents a command printed one after the other (reports, then the summary).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

std::vector<nlohmann::json> JsonDocuments(const std::string& out);
