#pragma once
// The qrmux subcommands. Each runs on its parsed arguments and returns the process exit code:
// 0 success, 1 failure, 2 usage.

#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CommandFiles.h"

struct Subcommand {
  const char* name;
  const char* usage;    // the synopsis line
  const char* summary;  // one line for `qrmux --help`
  const char* details;  // the rest of `qrmux NAME --help`
  OptionNames options;  // the options the command takes
  CommandFiles files;   // which of its words and options name files it reads and writes
  int (*run)(const Arguments& args);
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// An input that cannot be read, or is not what the command reads: no answer can be given, as for a
// usage error, so 1 keeps its meaning for every command (failed, found errors, differs).
inline constexpr int kExitUnreadable = 2;

int RunImage(const Arguments& args);
int RunTables(const Arguments& args);
int RunParse(const Arguments& args);
int RunShow(const Arguments& args);
int RunImport(const Arguments& args);
int RunPacing(const Arguments& args);
int RunSend(const Arguments& args);
int RunGet(const Arguments& args);
int RunEmulate(const Arguments& args);
int RunPreview(const Arguments& args);
int RunCheck(const Arguments& args);
int RunDiff(const Arguments& args);
int RunVerify(const Arguments& args);
int RunPorts(const Arguments& args);
int RunMap(const Arguments& args);

// Prints "usage: qrmux <usage>" and the reason to stderr; returns kExitUsage.
int UsageError(const char* subcommand, const std::string& reason);
