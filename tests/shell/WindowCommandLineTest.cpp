// The window's command line: what it answers without a window, and the file it hands the window.
#include <gtest/gtest.h>

#include "BuildVersion.h"
#include "shell/WindowCommandLine.h"

namespace {

using Stream = CommandLineAnswer::Stream;

// Each case parses to an answer rather than a window start, checked for its stream, its exit code
// and a part of its text. Help wins even after a file name. Unknown options and a second file go
// to the error stream with the usage exit code.
TEST(WindowCommandLine, AnswersHelpAndVersionAndRefusesWhatItDoesNotKnow) {
  struct Case {
    QStringList arguments;
    Stream stream;
    int exitCode;
    QString textHolds;
  };
  // The version answer is the program name, the build version and a newline.
  const QString version = QStringLiteral("qr7710-config %1\n").arg(kBuildVersion);
  const Case cases[] = {
      {{"--help"}, Stream::Out, 0, "Usage: qr7710-config [options] [file]"},
      {{"-h"}, Stream::Out, 0, "-v, --version"},
      {{"news.MUX", "--help"}, Stream::Out, 0, "A .MUX file, opened as File > Open does"},
      {{"--version"}, Stream::Out, 0, version},
      {{"-v"}, Stream::Out, 0, version},
      {{"--bogus"}, Stream::Err, kCommandLineUsageExit, "qr7710-config: Unknown option 'bogus'."},
      {{"-x", "news.MUX"}, Stream::Err, kCommandLineUsageExit, "Try 'qr7710-config --help'"},
      {{"a.MUX", "b.MUX"}, Stream::Err, kCommandLineUsageExit, "one .MUX file at most, given 2"},
  };
  for (const Case& c : cases) {
    // The program name is prepended as the first argument, as a real command line passes it.
    const auto parsed = ParseWindowCommandLine(QStringList{"qr7710-config"} + c.arguments);
    const auto* answer = std::get_if<CommandLineAnswer>(&parsed);
    ASSERT_NE(answer, nullptr) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(answer->stream, c.stream) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(answer->exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(answer->text.contains(c.textHolds)) << answer->text.toStdString();
  }
}

// Each case parses to a window start. It holds no file when none is given, and the one name
// otherwise.
TEST(WindowCommandLine, HandsTheWindowTheFileToOpen) {
  struct Case {
    QStringList arguments;
    std::optional<QString> muxFile;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"news.MUX"}, "news.MUX"},
      {{"--", "-odd.MUX"}, "-odd.MUX"},  // after -- a name may start with a dash
  };
  for (const Case& c : cases) {
    const auto parsed = ParseWindowCommandLine(QStringList{"qr7710-config"} + c.arguments);
    const auto* start = std::get_if<WindowStart>(&parsed);
    ASSERT_NE(start, nullptr) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(start->muxFile, c.muxFile) << c.arguments.join(' ').toStdString();
  }
}

}  // namespace
