#pragma once
// The qrmux subcommands. Each declares its words and options on its command line, bound to its own
// arguments, and returns what runs on them; a run returns the process exit code: 0 success, 1 failure,
// 2 usage.

#include <functional>
#include <string>

class CommandLine;

// A command's run on the arguments its declaration bound.
using CommandRun = std::function<int()>;

struct Subcommand {
  const char* name;
  const char* usage;    // the synopsis line
  const char* summary;  // one line for `qrmux --help`
  const char* details;  // the rest of `qrmux NAME --help`
  CommandRun (*declare)(CommandLine& line);
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// An input that cannot be read, or is not what the command reads: no answer can be given, as for a
// usage error, so 1 keeps its meaning for every command (failed, found errors, differs).
inline constexpr int kExitUnreadable = 2;

CommandRun DeclareImage(CommandLine& line);
CommandRun DeclareTables(CommandLine& line);
CommandRun DeclareParse(CommandLine& line);
CommandRun DeclareShow(CommandLine& line);
CommandRun DeclareImport(CommandLine& line);
CommandRun DeclarePacing(CommandLine& line);
CommandRun DeclareSend(CommandLine& line);
CommandRun DeclareGet(CommandLine& line);
CommandRun DeclareEmulate(CommandLine& line);
CommandRun DeclarePreview(CommandLine& line);
CommandRun DeclareOnAir(CommandLine& line);
CommandRun DeclareScan(CommandLine& line);
CommandRun DeclareCheck(CommandLine& line);
CommandRun DeclareDiff(CommandLine& line);
CommandRun DeclareVerify(CommandLine& line);
CommandRun DeclarePorts(CommandLine& line);
CommandRun DeclareMap(CommandLine& line);

// Prints "usage: qrmux <usage>" and the reason to stderr; returns kExitUsage.
int UsageError(const char* subcommand, const std::string& reason);
