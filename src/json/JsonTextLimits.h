#pragma once
// What is refused in a document's bytes before any parser sees them: a NUL byte (the parser would
// take it for the end and ignore what follows) and nesting deeper than any configuration needs
// (quoting or freeing a value walks it recursively, so depth is what the stack can bear).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/ConfigurationJson.h"

// A configuration nests five deep (document, programs, program, data, subtitle); this leaves room
// and keeps every recursion over a parsed value shallow.
inline constexpr int kDeepestJsonNesting = 16;

// "line 4, column 7": where the byte at `offset` stands, counted from 1.
std::string LineAndColumn(std::string_view text, std::size_t offset);

// The first NUL byte or the first array or object opened beyond kDeepestJsonNesting, with its place.
std::optional<JsonProblem> UnreadableBytes(std::string_view text);
