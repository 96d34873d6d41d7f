/*
 * Turns the window's arguments into either a WindowStart or a printed answer with its stream and
 * exit status. Help is checked before version, so both together print help; a parse error or more
 * than one file is refused on the error stream with the usage exit status.
 */
#include "shell/WindowCommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "BuildVersion.h"

namespace {

constexpr const char* kProgramName = "qr7710-config";

CommandLineAnswer Refusal(const QString& problem) {
  return {QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(kProgramName, problem),
          CommandLineAnswer::Stream::Err, kCommandLineUsageExit};
}

// Qt names the program after argv[0], or "<executable_name>" before an application object exists;
// the help names it as it is installed.
QString HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  // Replaces only the text before the first newline, Qt's usage line, and keeps the description
  // and option lists after it.
  return text.replace(0, text.indexOf('\n'), QStringLiteral("Usage: %1 [options] [file]").arg(kProgramName));
}

}  // namespace

std::variant<WindowStart, CommandLineAnswer> ParseWindowCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Configure the QR7710-4 transport-stream re-multiplexer and load it over the serial link.");
  const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
  const QCommandLineOption version({"v", "version"}, "Displays version information.");
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument("file", "A .MUX file, opened as File > Open does when Connect succeeds.",
                               "[file]");

  // An unknown option fails here, before help or version is looked at.
  if (!parser.parse(arguments)) return Refusal(parser.errorText());
  if (parser.isSet(help)) return CommandLineAnswer{HelpText(parser), CommandLineAnswer::Stream::Out, 0};
  if (parser.isSet(version))
    return CommandLineAnswer{QStringLiteral("%1 %2\n").arg(kProgramName, kBuildVersion),
                             CommandLineAnswer::Stream::Out, 0};
  const QStringList files = parser.positionalArguments();
  // Given 'a.MUX b.MUX' this refuses with 'one .MUX file at most, given 2'.
  if (files.size() > 1) return Refusal(QStringLiteral("one .MUX file at most, given %1").arg(files.size()));
  WindowStart start;
  if (!files.isEmpty()) start.muxFile = files.front();
  return start;
}
