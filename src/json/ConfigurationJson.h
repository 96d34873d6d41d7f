#pragma once
// A configuration as a JSON document people can write, keep in version control and generate:
// the output settings, the programs as objects, the ghost entries. Both directions; the import
// builds the record the way the window would have stored the same values.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "config/MuxConfig.h"

inline constexpr std::string_view kJsonFormatName = "qr7710-config";
inline constexpr int kJsonFormatVersion = 1;
// Far beyond the largest configuration written out (about 54 KB): readers stop there, so that a
// wrong file cannot fill memory.
inline constexpr std::size_t kLongestJsonDocument = 4 * 1024 * 1024;

// The configuration in the documented shape (docs/json-format.md), members in that order.
nlohmann::ordered_json ConfigurationToJson(const MuxConfig& cfg);

// One reason a document cannot be imported: where (a JSON path such as "programs[3].audio[1].out",
// or "line 4, column 7" for a syntax error; empty for the document as a whole) and why.
struct JsonProblem {
  std::string where;
  std::string message;
};

// "where: message", or the message alone.
std::string ProblemLine(const JsonProblem& problem);

struct ConfigurationImport {
  MuxConfig record{};                 // meaningful only without problems
  std::vector<JsonProblem> problems;  // every problem found: the document's, the ghosts', the programs'
  bool Imported() const { return problems.empty(); }
};

// Reads a document written in the documented shape. Refuses, with every reason, whatever the
// window's fields and editors would refuse; the record is the window's when nothing is wrong.
ConfigurationImport ConfigurationFromJson(std::string_view text);
