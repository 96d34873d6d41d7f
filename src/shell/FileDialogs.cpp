#include "shell/FileDialogs.h"

ui::FileDialogRequest MuxFileDialog(const QString& title) {
  // Files saved here end in ".mux"; Linux names are case-sensitive, so both spellings are listed.
  return {title, "Multiplexer Files (*.MUX *.mux)", "mux"};
}

ui::FileDialogRequest JsonFileDialog(const QString& title) { return {title, "JSON Files (*.json *.JSON)", "json"}; }

ui::FileDialogRequest TsFileDialog(const QString& title) { return {title, "Transport Streams (*.ts)", "ts"}; }
