// qr7710-config: the configuration tool's window.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include "config/AppPaths.h"
#include "config/SharedRecord.h"
#include "shell/QR7714_Conf.h"
#include "shell/SessionTrace.h"
#include "shell/WindowCommandLine.h"
#include "sys/TemporaryFiles.h"
#include "ui/Dialogs.h"

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

int Answer(const CommandLineAnswer& answer) {
  std::FILE* stream = answer.stream == CommandLineAnswer::Stream::Out ? stdout : stderr;
  std::fputs(answer.text.toLocal8Bit().constData(), stream);
  return std::fflush(stream) == 0 ? answer.exitCode : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before QApplication exists, so that they need no display. A
  // command line this first reading refuses may hold Qt's own options (-style, -platform ...), which
  // QApplication takes out of the arguments: it is read again after them.
  const auto early = ParseWindowCommandLine(ArgumentsOf(argc, argv));
  if (const auto* answer = std::get_if<CommandLineAnswer>(&early); answer && answer->exitCode == 0)
    return Answer(*answer);
  RemoveTemporaryFilesOnSignals();
  QApplication app(argc, argv);
  const auto parsed = ParseWindowCommandLine(QApplication::arguments());
  if (const auto* answer = std::get_if<CommandLineAnswer>(&parsed)) return Answer(*answer);
  try {
    const AppPaths paths = PathsOfRunningExecutable();
    std::shared_ptr<LinkTrace> trace = TraceOfEnvironment();
    // The window's link, and with it the reader thread, ends with the window, before the process's
    // static objects.
    Tfrm_CfgMux window(SharedMuxConfig(), paths);
    const ScopedLinkTrace tracing(window.Link(), std::move(trace));
    if (const std::optional<QString>& file = std::get<WindowStart>(parsed).muxFile) window.OpenAtFirstConnect(*file);
    window.show();
    window.activateWindow();  // without a window manager nothing else activates it
    app.exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, ui::kAppCaption, QString::fromLocal8Bit(error.what()));
  } catch (...) {
    QMessageBox::critical(nullptr, ui::kAppCaption, QString());
  }
  return 0;
}
