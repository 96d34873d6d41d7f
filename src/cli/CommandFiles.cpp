/*
 * Turns the file names a command line gives into inputs and outputs, treating certain names as
 * standard input or output. Outputs are written through an atomic writer, or straight to standard
 * output. Before a command runs, FileClash gathers every declared name and refuses three cases:
 * standard input read twice, an output that is one of the inputs, and two outputs that are one
 * file. An OutputTarget is used as Begin, any number of Write calls, then Commit; WriteWhole does
 * the three in that order.
 */
#include "cli/CommandFiles.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "sys/AtomicFile.h"
#include "sys/SameFile.h"

namespace {

// Names are matched by exact native spelling, so a relative or linked path to the same stream is
// not recognised here. "-" appears in both lists, so its meaning depends on whether the name is
// read or written.
constexpr std::array kStandardInputNames{"-", "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"};
constexpr std::array kStandardOutputNames{"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"};
constexpr const char* kStandardInputOnce = "standard input can be read only once";

template <std::size_t N>
bool OneOf(const std::filesystem::path& path, const std::array<const char*, N>& names) {
  return std::find(names.begin(), names.end(), path.native()) != names.end();
}

// A file named on the command line, with how the command line named it.
struct NamedFile {
  std::string option;  // "-o", "--base", or "" for a positional word
  std::filesystem::path path;
};

std::string Spelling(const NamedFile& file) {
  // Gives "-o out.mux" for an option and the bare path for a positional word, as the clash
  // messages quote it.
  return file.option.empty() ? file.path.string() : file.option + " " + file.path.string();
}

// Every file the declarations name, as the command line gave them.
std::vector<NamedFile> Named(const std::vector<DeclaredFiles>& declared) {
  std::vector<NamedFile> files;
  for (const DeclaredFiles& d : declared) {
    // An empty single value means the option was not given.
    if (d.single && !d.single->empty()) files.push_back({d.option, *d.single});
    if (!d.several) continue;
    for (const std::string& value : *d.several) {
      const auto equals = value.find('=');
      // For N=FILE values, the file is everything after the first '=': "2=a=b" yields "a=b".
      if (d.assigned && equals == std::string::npos) continue;  // the command refuses it itself
      files.push_back({d.option, d.assigned ? value.substr(equals + 1) : value});
    }
  }
  return files;
}

}  // namespace

// A successful result gives the empty string, so callers can append it unconditionally.
std::string CauseText(const FileResult& result) { return result ? "" : " (" + result.Reason() + ")"; }

bool InputSource::IsStandardInput() const { return OneOf(path_, kStandardInputNames); }

std::string InputSource::Name() const { return IsStandardInput() ? "<stdin>" : path_.string(); }

InputBytes InputSource::Read(std::size_t limit) const {
  if (!IsStandardInput()) return ReadInputFile(path_, limit);
  InputBytes input;
  // The buffer is sized to the limit first, then cut to the count gcount reports, so a shorter
  // input gives exactly its own bytes.
  input.bytes.resize(limit);
  std::cin.read(reinterpret_cast<char*>(input.bytes.data()), static_cast<std::streamsize>(limit));
  input.bytes.resize(static_cast<std::size_t>(std::cin.gcount()));
  return input;
}

OutputTarget::OutputTarget(std::filesystem::path path, std::string failure)
    : path_(std::move(path)), failure_(std::move(failure)) {}

OutputTarget::~OutputTarget() = default;

bool NamesStandardOutput(const std::filesystem::path& output) { return OneOf(output, kStandardOutputNames); }

bool OutputTarget::IsStandardOutput() const { return NamesStandardOutput(path_); }

std::string OutputTarget::Name() const { return IsStandardOutput() ? "<stdout>" : path_.string(); }

std::ostream& ReportStreamBeside(const std::filesystem::path& output) {
  // When the output itself goes to standard output, reports go to standard error so they stay out
  // of the written bytes.
  return NamesStandardOutput(output) ? std::cerr : std::cout;
}

void OutputTarget::SayFailure(const std::string& cause) const {
  std::cerr << path_.string() << ": " << failure_ << cause << '\n';
}

bool OutputTarget::Begin() {
  // Standard output needs no preparation and leaves file_ null. Write and Commit branch on the
  // same test, so they never touch file_ in that case.
  if (IsStandardOutput()) return true;
  file_ = std::make_unique<AtomicFileWriter>(path_);
  if (file_->result()) return true;
  SayFailure(CauseText(file_->result()));
  return false;
}

bool OutputTarget::Write(std::span<const uint8_t> bytes) {
  // For a file, Begin must have succeeded first, because file_ is created there. For standard
  // output, a failure is sticky: once cout fails, every later Write returns false.
  if (!IsStandardOutput()) return file_->Write(bytes);
  std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  streamFailed_ = streamFailed_ || !std::cout;
  return !streamFailed_;
}

bool OutputTarget::Commit() {
  if (IsStandardOutput()) {
    // The flush is tried only when no write failed. Either failure goes to the once-only message
    // rather than SayFailure.
    if (!streamFailed_ && std::cout.flush()) return true;
    SayStandardOutputFailed();
    return false;
  }
  const FileResult written = file_->Commit();
  // The cause follows the command's own failure sentence, as in "out.mux: Error at Save. (cause)".
  if (!written) SayFailure(CauseText(written));
  return static_cast<bool>(written);
}

bool OutputTarget::WriteWhole(std::span<const uint8_t> bytes) {
  if (!Begin()) return false;
  // The result of Write is not checked here. For standard output, a failed write is remembered in
  // streamFailed_ and makes Commit fail.
  Write(bytes);
  return Commit();
}

void SayStandardOutputFailed() {
  // The static flag holds across every target in the process, so the message is printed at most
  // once.
  static bool said = false;
  if (said) return;
  said = true;
  std::cerr << "qrmux: standard output does not take what is written to it.\n";
}

std::optional<std::string> FileClash(const CommandFiles& files) {
  const std::vector<NamedFile> inputs = Named(files.inputs);
  const std::vector<NamedFile> outputs = Named(files.outputs);

  const auto readsStandardInput = [](const NamedFile& file) { return InputSource(file.path).IsStandardInput(); };
  // Counts across every declared input, so "-" given twice, or "-" together with /dev/stdin, is
  // refused.
  if (std::count_if(inputs.begin(), inputs.end(), readsStandardInput) > 1) return kStandardInputOnce;
  for (auto output = outputs.begin(); output != outputs.end(); ++output) {
    // An output that is standard output is skipped, so it is never compared with any input or any
    // other output.
    if (NamesStandardOutput(output->path)) continue;
    for (const NamedFile& input : inputs) {
      // Standard input redirected from a file is that file, whatever name the command line gave it.
      const bool same = readsStandardInput(input) ? IsFileOnStandardInput(output->path)
                                                  : NameSameFile(output->path, input.path);
      // Inputs are compared first, so an output that is both an input and a repeated output
      // reports the input clash.
      if (same)
        return Spelling(*output) + " is the input " + InputSource(input.path).Name() + ": give another file to write";
    }
    // Each output is compared only with the outputs before it, so each pair is checked once and
    // the message names the earlier one first.
    for (auto other = outputs.begin(); other != output; ++other)
      if (NameSameFile(output->path, other->path))
        return Spelling(*other) + " and " + Spelling(*output) + " name one file: give each its own";
  }
  return std::nullopt;
}
