#pragma once
// What the file choosers offer for each kind of file the application reads and writes: the title
// given, the kind's filter, the extension added to a name typed without one, and the file name
// suggested: `nameBase` with the kind's extension (none when `nameBase` is empty).

#include "ui/Dialogs.h"

ui::FileDialogRequest MuxFileDialog(const QString& title, const QString& nameBase = QString());
ui::FileDialogRequest JsonFileDialog(const QString& title, const QString& nameBase = QString());
ui::FileDialogRequest TsFileDialog(const QString& title, const QString& nameBase = QString());
