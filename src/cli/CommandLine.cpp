/*
 * Binds each declared word and option to a caller's field through CLI11, and records which of them
 * name files read or written so that Parse can pass the whole set to FileClash. Numbers are
 * declared as text options held in heap-allocated NumberOption entries. Parse converts each one
 * that was given through WholeNumber, after CLI11 has filled its text. All declarations must come
 * before Parse, and the bound fields must outlive it, because only their addresses are kept.
 */
#include "cli/CommandLine.h"

#include "config/WholeNumber.h"

namespace {

// "-o" for "-o", "--base" for "--base", "--pat-version" for "--pat-version,--version": how usage
// errors and the file contract name the option.
std::string FirstName(const std::string& names) { return names.substr(0, names.find(',')); }

}  // namespace

// The positional entry has an empty name and points at the vector, so FileClash sees every word
// given, read after parsing.
void CommandLine::InputFiles(std::vector<std::string>& files) {
  command_.add_option("files", files);
  files_.inputs.push_back({"", nullptr, &files, false});
}

void CommandLine::Words(std::vector<std::string>& words) { command_.add_option("words", words); }

CLI::Option* CommandLine::AddValue(const std::string& names, std::string& value) {
  CLI::Option* option = command_.add_option(names, value)->type_name("value");
  // With TakeLast, "--base a --base b" leaves b in the field instead of being a usage error.
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  return option;
}

void CommandLine::OutputFile(const std::string& names, std::string& path) {
  AddValue(names, path);
  // Only the address is stored, so FileClash later sees the path as parsed, not its value at
  // declaration time.
  files_.outputs.push_back({FirstName(names), &path, nullptr, false});
}

void CommandLine::InputFile(const std::string& names, std::string& path) {
  AddValue(names, path);
  files_.inputs.push_back({FirstName(names), &path, nullptr, false});
}

void CommandLine::AssignedInputFiles(const std::string& names, std::vector<std::string>& assignments) {
  Texts(names, assignments);
  // True marks these values as N=FILE assignments rather than plain paths.
  files_.inputs.push_back({FirstName(names), nullptr, &assignments, true});
}

void CommandLine::Text(const std::string& names, std::string& value) { AddValue(names, value); }

void CommandLine::Texts(const std::string& names, std::vector<std::string>& values) {
  command_.add_option(names, values)->type_name("value")->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void CommandLine::Number(const std::string& names, int64_t& value, int64_t lowest, int64_t highest) {
  // CLI11 keeps a reference to `text`; each entry is on the heap so that later declarations
  // growing numbers_ do not move it.
  numbers_.push_back(std::make_unique<NumberOption>(NumberOption{FirstName(names), {}, &value, lowest, highest}));
  AddValue(names, numbers_.back()->text);
}

void CommandLine::Flag(const std::string& names, bool& on) { command_.add_flag(names, on); }

std::optional<std::string> CommandLine::Parse(const std::vector<std::string>& words) {
  std::vector<std::string> reversed(words.rbegin(), words.rend());  // CLI11 takes them last first
  try {
    command_.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return std::string(e.what());
  }
  // One rule for every number: digits only, within the range, said the same way.
  for (const auto& number : numbers_) {
    // An absent option is skipped, so *value keeps its default; count is looked up by the first
    // name that FirstName gave.
    if (command_.count(number->flag) == 0) continue;
    // With the range 1..4, "--port 0" gives nullopt here and the reason "--port takes a number
    // from 1 to 4".
    const auto value = WholeNumber(number->text, number->lowest, number->highest);
    if (!value)
      return number->flag + " takes a number from " + std::to_string(number->lowest) + " to " +
             std::to_string(number->highest);
    *number->value = *value;
  }
  // The files are checked only once every number has passed; FileClash's reason, or nullopt, is
  // Parse's result.
  return FileClash(files_);
}
