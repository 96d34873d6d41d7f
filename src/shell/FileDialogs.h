#pragma once
// What the file choosers offer for each kind of file the application reads and writes: the title
// given, the kind's filter and the extension added to a name typed without one.

#include "ui/Dialogs.h"

ui::FileDialogRequest MuxFileDialog(const QString& title);
ui::FileDialogRequest JsonFileDialog(const QString& title);
ui::FileDialogRequest TsFileDialog(const QString& title);
