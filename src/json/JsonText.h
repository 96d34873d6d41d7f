#pragma once
// JSON as qrmux prints it: indented by two, in the order the members were added, and safe on a
// terminal (names from files of any origin may hold control characters).

#include <nlohmann/json.hpp>
#include <string>

// The document's text and a line end. Control characters, DEL and the C1 controls inside strings
// are written as \u escapes; bytes that are no UTF-8 become U+FFFD.
std::string JsonText(const nlohmann::ordered_json& document);
