#pragma once
// The window's command line, parsed as Qt applications parse theirs (QCommandLineParser): --help,
// --version and at most one .MUX file, which the window opens as File > Open does once the first
// Connect succeeds (Open works only while connected). Anything else is refused before a window opens.

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The window is to run, with the file to open at the first Connect, if one was named.
struct WindowStart {
  std::optional<QString> muxFile;
};

// The command line is answered without a window: the text to print and the exit status.
struct CommandLineAnswer {
  enum class Stream { Out, Err };
  QString text;
  Stream stream;
  int exitCode;
};

inline constexpr int kCommandLineUsageExit = 2;  // as qrmux: a command line that is not understood

// `arguments` begins with the program's name, as QCoreApplication::arguments() does. Needs no
// application object, so --help and --version are answered without a display.
std::variant<WindowStart, CommandLineAnswer> ParseWindowCommandLine(const QStringList& arguments);
