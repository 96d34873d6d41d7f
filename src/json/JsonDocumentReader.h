#pragma once
// A JSON text read into a document as import reads it: the bytes checked first (no NUL byte, no
// nesting deeper than a configuration's), then parsed by the library's builder while it is watched
// for keys given twice, texts holding U+0000, and more values or members than any configuration has,
// which only cost time and memory. Every problem is named by its place: a line and column, or a path.

#include <optional>
#include <string_view>
#include <vector>

#include "json/ConfigurationJson.h"
#include "json/JsonPaths.h"

// The document, with the keys given twice appended to `problems` (the document keeps one value of
// each); nullopt, with the problems that stop the reading, when there is no document to read on.
std::optional<Json> ReadJsonDocument(std::string_view text, std::vector<JsonProblem>& problems);
