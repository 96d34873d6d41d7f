#pragma once
// The files a qrmux command reads and writes, and the rules every command obeys with them:
//  - "-" (or /dev/stdin, /dev/stdout) is standard input where a command reads and standard output
//    where it writes; messages call them "<stdin>" and "<stdout>";
//  - inputs are read only up to a bound, and only when they are regular files or standard input;
//  - a file is written whole or not at all (the atomic writer), and a signal that ends the run
//    removes the temporary file, so the target stays as it was;
//  - a write that fails, to a file or to standard output, is reported and is the command's failure;
//  - an output that reaches one of the command's inputs, or another of its outputs, is refused before
//    anything is read or written (FileClash, run for every command from its declared files).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "sys/FileResult.h"
#include "sys/InputFile.h"

class AtomicFileWriter;

// " (cause)" to follow a message, or nothing when there is no cause.
std::string CauseText(const FileResult& result);

// A file a command reads.
class InputSource {
 public:
  explicit InputSource(std::filesystem::path path) : path_(std::move(path)) {}
  bool IsStandardInput() const;
  std::string Name() const;  // how messages name it
  const std::filesystem::path& path() const { return path_; }
  // Its first `limit` bytes (all of a shorter input); a failed result when it cannot be read.
  InputBytes Read(std::size_t limit) const;

 private:
  std::filesystem::path path_;
};

// A stream or file a command writes.
class OutputTarget {
 public:
  // `failure` is the sentence after "NAME: " when the file cannot be written ("Error at Save.").
  OutputTarget(std::filesystem::path path, std::string failure);
  ~OutputTarget();
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  bool IsStandardOutput() const;
  std::string Name() const;

  // Starts the write (a file's temporary beside it); false after saying why.
  bool Begin();
  // Appends; false once the write has failed (said when Commit() ends it).
  bool Write(std::span<const uint8_t> bytes);
  // Ends the write: the file replaces the target, standard output is flushed; false after saying why.
  bool Commit();
  // Begin, Write and Commit of the whole output at once.
  bool WriteWhole(std::span<const uint8_t> bytes);

 private:
  void SayFailure(const std::string& cause) const;

  std::filesystem::path path_;
  std::string failure_;
  std::unique_ptr<AtomicFileWriter> file_;
  bool streamFailed_ = false;
};

// "-", /dev/stdout and their like: the output is standard output.
bool NamesStandardOutput(const std::filesystem::path& output);

// Where a command's report goes beside its output: standard error when standard output carries the
// output itself.
std::ostream& ReportStreamBeside(const std::filesystem::path& output);

// The message of the standard output that takes no more, said once; for the command's last flush too.
void SayStandardOutputFailed();

// A file, or files, a command line names: bound to the command's own fields (CommandLine fills them).
struct DeclaredFiles {
  std::string option;                       // "-o", "--base"; empty for positional words
  const std::string* single;                // the one file of an option, empty when not given
  const std::vector<std::string>* several;  // positional words, or every value of the option
  bool assigned;                            // each value is N=FILE: the file after '='
};
struct CommandFiles {
  std::vector<DeclaredFiles> inputs;   // the files the command reads
  std::vector<DeclaredFiles> outputs;  // the files it writes
};

// The usage error of a command line whose files clash: an output that reaches an input or another
// output, or standard input read twice. nullopt when they do not.
std::optional<std::string> FileClash(const CommandFiles& files);
