#pragma once
// Findings of the check and differences of two configurations as qrmux prints them: one line each
// and a summary line for people, or a versioned JSON document for scripts (docs/check-json.md).

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"

// "error pid-clash: PID 257 is ...", one line per finding, then the summary line; each line begins
// with `linePrefix`.
void PrintFindingsText(std::ostream& out, const std::vector<Finding>& findings, std::string_view linePrefix = {});
void PrintFindingsJson(std::ostream& out, const std::vector<Finding>& findings);
// One finding as the findings array of that document holds it, for documents that carry findings too.
nlohmann::ordered_json FindingJson(const Finding& finding);

// One line per difference, then "3 differences" with `sides` (what A and B are) and a full stop;
// nothing when there are none.
void PrintDifferencesText(std::ostream& out, const std::vector<Difference>& differences, std::string_view sides = {});
void PrintDifferencesJson(std::ostream& out, const std::vector<Difference>& differences);

// The "format" members of the two documents; both are at version kCheckJsonVersion.
inline constexpr std::string_view kFindingsFormatName = "qr7710-config-check";
inline constexpr std::string_view kDifferencesFormatName = "qr7710-config-diff";
inline constexpr int kCheckJsonVersion = 1;
