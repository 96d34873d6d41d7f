#include "cli/Arguments.h"

#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "image/PsiSection.h"

namespace {

// "o" is the one-letter -o; every other name is a long option. --pat-version was --version before
// --version came to print qrmux's own; the old spelling still works after a command for one release.
std::string OptionFlag(const std::string& name) {
  if (name == kPatVersionOption) return "--pat-version,--version";
  return name.size() == 1 ? "-" + name : "--" + name;
}

}  // namespace

std::optional<std::string> Arguments::Option(const std::string& name) const {
  const auto it = values.find(name);
  return it == values.end() || it->second.empty() ? std::nullopt : std::optional(it->second.back());
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
  const auto it = values.find(name);
  return it == values.end() ? std::vector<std::string>{} : it->second;
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& words, const OptionNames& names,
                                        std::string& error) {
  // CLI11 gives the usual conventions: "--name=value", "--" before words that look like options,
  // and a lone "-" (standard input or output) taken as a word.
  CLI::App parser;
  parser.set_help_flag();  // each command's --help is printed before its arguments are parsed
  Arguments args;
  parser.add_option("words", args.positional);
  std::map<std::string, CLI::Option*> declared;
  for (const std::string& name : names.valued) {
    CLI::Option* option = parser.add_option(OptionFlag(name))->type_name("value");
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    declared[name] = option;
  }
  for (const std::string& name : names.flags) declared[name] = parser.add_flag(OptionFlag(name));

  std::vector<std::string> reversed(words.rbegin(), words.rend());  // CLI11 takes them last first
  try {
    parser.parse(reversed);
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return std::nullopt;
  }
  for (const auto& [name, option] : declared) {
    if (option->count() == 0) continue;
    if (names.valued.count(name))
      args.values[name] = option->results();
    else
      args.flags.insert(name);
  }
  return args;
}

std::optional<int> PsiVersionOption(const char* subcommand, const Arguments& args) {
  const auto version = WholeNumber(args.Option(kPatVersionOption).value_or("1"), 0, kMaxPsiVersion);
  if (!version) {
    UsageError(subcommand, "--pat-version takes a number from 0 to " + std::to_string(kMaxPsiVersion));
    return std::nullopt;
  }
  return static_cast<int>(*version);
}
