#pragma once
// How import messages name a value: its path in the document ("programs[3].audio[1].out") and the
// value itself, quoted short.

#include <cstddef>
#include <string>
#include <string_view>

#include "json/ConfigurationJson.h"

// A document as import reads it: members in their order, as export writes them.
using Json = nlohmann::ordered_json;

// The path of member `key` of the value at `where`, and of element `index` of the array at `where`.
std::string Member(const std::string& where, std::string_view key);
std::string Element(const std::string& where, std::size_t index);

// A value as a message quotes it; a long one (a whole object where a number belongs) is cut short.
std::string Shown(const Json& value);
