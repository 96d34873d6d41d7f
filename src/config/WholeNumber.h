#pragma once
// Whole numbers as the operator types them: decimal digits only, nothing before or after.

#include <optional>
#include <string_view>

// A whole decimal number in [lowest, highest]; nullopt for anything else.
std::optional<long> WholeNumber(std::string_view text, long lowest, long highest);
