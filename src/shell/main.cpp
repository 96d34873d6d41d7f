// qr7710-config: the configuration tool's window.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "BuildVersion.h"
#include "config/AppPaths.h"
#include "shell/QR7714_Conf.h"
#include "shell/SessionTrace.h"
#include "sys/TemporaryFiles.h"
#include "ui/Dialogs.h"

int main(int argc, char** argv) {
  // Answered before QApplication exists, so that it needs no display.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "qr7710-config " << kBuildVersion << '\n';
    return 0;
  }
  RemoveTemporaryFilesOnSignals();
  QApplication app(argc, argv);
  try {
    const AppPaths paths = PathsOfRunningExecutable();
    std::shared_ptr<LinkTrace> trace = TraceOfEnvironment();
    // The window's link, and with it the reader thread, ends with the window, before the process's
    // static objects.
    Tfrm_CfgMux window(paths);
    const ScopedLinkTrace tracing(window.Link(), std::move(trace));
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
