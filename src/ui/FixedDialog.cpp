#include "ui/FixedDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "ui/Dialogs.h"
#include "ui/Fonts.h"

namespace ui {
namespace {

// Sees the keys the dialog's controls leave to the dialog, and those sent to the dialog itself.
class DefaultButtonKeys final : public QObject {
 public:
  DefaultButtonKeys(QDialog& dialog, QAbstractButton& button) : QObject(&dialog), button_(button) {
    dialog.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = key->modifiers() == Qt::NoModifier ||
                       (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
    if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) return false;
    if (button_.isEnabled() && button_.isVisible()) button_.click();
    return true;
  }

 private:
  QAbstractButton& button_;  // a child of the dialog, so it lives as long as this filter
};

}  // namespace

void SetUpFixedDialog(QDialog& dialog, int clientWidth, int clientHeight) {
  dialog.setWindowTitle(kAppCaption);
  dialog.setFont(FormFont());
  dialog.setFixedSize(clientWidth, clientHeight);
  if (const QWidget* parent = dialog.parentWidget()) dialog.move(parent->geometry().center() - dialog.rect().center());
}

void SetDefaultButton(QDialog& dialog, QAbstractButton& button) { new DefaultButtonKeys(dialog, button); }

}  // namespace ui
