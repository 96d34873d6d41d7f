/*
 * Opens the trace file the environment variable names, or gives none when that variable is unset
 * or empty.
 */
#include "shell/SessionTrace.h"

#include <QString>
#include <cstdlib>
#include <string>

#include "ui/Dialogs.h"

std::shared_ptr<LinkTrace> TraceOfEnvironment() {
  const char* path = std::getenv(kSessionTraceVariable);
  if (!path || !*path) return nullptr;
  std::string why;
  auto trace = LinkTrace::Open(path, "qr7710-config", why);
  // The failure is only reported; the null trace is still returned.
  if (!trace)
    ui::MessageBox(QString::fromLocal8Bit(std::string(path) + ": Cannot open the trace file. (" + why +
                                          ")\nThe link is not traced."),
                   ui::kAppCaption, ui::kMbExclamation);
  return trace;
}
