#pragma once
// A subcommand's arguments: positional words, and options written "--name value", "--name=value" or
// "--flag"; words after "--" are positional whatever they look like.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/WholeNumber.h"  // the commands read their numeric options with it

struct Arguments {
  std::vector<std::string> positional;
  std::set<std::string> flags;                             // "--name" alone
  std::map<std::string, std::vector<std::string>> values;  // "--name value": every value, in order, under "name"

  bool Has(const std::string& name) const { return values.count(name) || flags.count(name); }
  std::optional<std::string> Option(const std::string& name) const;  // the last value given
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> Values(const std::string& name) const;
};

// The options a command takes, by name without dashes ("o" is the one-letter -o).
struct OptionNames {
  std::set<std::string> valued;  // "--name value"
  std::set<std::string> flags;   // "--name" alone
};

// Splits a command's words; nullopt, with the reason in `error`, when an option is unknown or lacks
// its value.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& words, const OptionNames& names,
                                        std::string& error);

inline constexpr const char* kPatVersionOption = "pat-version";

// --pat-version N: the PAT version the image carries, 1 when not given (as the first Send after start-up).
// nullopt, after the usage message, when N is no version.
std::optional<int> PsiVersionOption(const char* subcommand, const Arguments& args);
