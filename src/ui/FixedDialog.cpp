#include "ui/FixedDialog.h"

#include "ui/Dialogs.h"
#include "ui/Fonts.h"

namespace ui {

void SetUpFixedDialog(QDialog& dialog, int clientWidth, int clientHeight) {
  dialog.setWindowTitle(kAppCaption);
  dialog.setFont(FormFont());
  dialog.setFixedSize(clientWidth, clientHeight);
  if (const QWidget* parent = dialog.parentWidget()) dialog.move(parent->geometry().center() - dialog.rect().center());
}

}  // namespace ui
