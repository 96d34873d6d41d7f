#pragma once
// How a qrmux command declares its words and options: each is bound to a field of the command's own
// arguments (so a misspelt option is a compile error, not an option that is never given), numbers
// are checked against their range by one rule, and the files it reads and writes are known, so the
// command-file contract (an output that is an input is refused, ...) holds for every command.
//
// Conventions, from CLI11: "--name value" or "--name=value", "-oFILE", "--" before words that look
// like options, and a lone "-" taken as a word (standard input or output).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CommandFiles.h"

class CommandLine {
 public:
  explicit CommandLine(CLI::App& command) : command_(command) {}

  // Positional words that name files the command reads, or words that are no files.
  void InputFiles(std::vector<std::string>& files);
  void Words(std::vector<std::string>& words);

  // An option naming a file written ("-o") or read ("--base"), or several files read as N=FILE.
  void OutputFile(const std::string& names, std::string& path);
  void InputFile(const std::string& names, std::string& path);
  void AssignedInputFiles(const std::string& names, std::vector<std::string>& assignments);
  // An option with a value the command reads itself; Texts keeps every value given, in order.
  void Text(const std::string& names, std::string& value);
  void Texts(const std::string& names, std::vector<std::string>& values);
  // A whole number from `lowest` to `highest`; `value` keeps its default when the option is absent.
  void Number(const std::string& names, int64_t& value, int64_t lowest, int64_t highest);
  void Flag(const std::string& names, bool& on);

  // Splits the command's words into the bound fields; then checks the numbers and the files. The
  // usage error's reason, or nullopt when the fields hold the command line.
  std::optional<std::string> Parse(const std::vector<std::string>& words);

 private:
  struct NumberOption {
    std::string flag;
    std::string text;  // what was given; empty when the option was absent
    int64_t* value;
    int64_t lowest;
    int64_t highest;
  };

  CLI::Option* AddValue(const std::string& names, std::string& value);

  CLI::App& command_;
  std::vector<std::unique_ptr<NumberOption>> numbers_;
  CommandFiles files_;
};

// The PAT version every command that builds an image takes, 1 (the first Send's) unless given.
inline constexpr const char* kPatVersionNames = "--pat-version,--version";
