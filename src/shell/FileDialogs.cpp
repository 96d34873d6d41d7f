#include "shell/FileDialogs.h"

namespace {

ui::FileDialogRequest Request(const QString& title, const QString& filter, const QString& suffix,
                              const QString& nameBase) {
  QString base = nameBase.trimmed();
  // A network name may hold characters that a file name cannot.
  base.replace('/', '_');
  base.remove(QChar(0));
  if (base.startsWith('.')) base.replace(0, 1, '_');
  return {title, filter, suffix, base.isEmpty() ? QString() : base + "." + suffix, QString()};
}

}  // namespace

ui::FileDialogRequest MuxFileDialog(const QString& title, const QString& nameBase) {
  // Files saved here end in ".mux"; Linux names are case-sensitive, so both spellings are listed.
  return Request(title, "Multiplexer Files (*.MUX *.mux)", "mux", nameBase);
}

ui::FileDialogRequest JsonFileDialog(const QString& title, const QString& nameBase) {
  return Request(title, "JSON Files (*.json *.JSON)", "json", nameBase);
}

ui::FileDialogRequest TsFileDialog(const QString& title, const QString& nameBase) {
  return Request(title, "Transport Streams (*.ts)", "ts", nameBase);
}
