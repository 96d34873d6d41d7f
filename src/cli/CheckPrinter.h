#pragma once
// Findings of the check and differences of two configurations as qrmux prints them: one line each
// and a summary line for people, or a JSON array for scripts.

#include <ostream>
#include <string_view>
#include <vector>

#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"

// "error pid-clash: PID 257 is ...", one line per finding, then the summary line; each line begins
// with `linePrefix`.
void PrintFindingsText(std::ostream& out, const std::vector<Finding>& findings, std::string_view linePrefix = {});
void PrintFindingsJson(std::ostream& out, const std::vector<Finding>& findings);

// One line per difference, then "3 differences" with `sides` (what A and B are) and a full stop;
// nothing when there are none.
void PrintDifferencesText(std::ostream& out, const std::vector<Difference>& differences, std::string_view sides = {});
void PrintDifferencesJson(std::ostream& out, const std::vector<Difference>& differences);
