#include "ui/DialogActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace ui {
namespace {

class DialogActivator final : public QObject {
 public:
  explicit DialogActivator(QObject& owner) : QObject(&owner) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow()) return false;
    // Queued: the window system activates only a window it already shows.
    if (type == QEvent::Show) {
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->activateWindow(); }, Qt::QueuedConnection);
    } else if (QWidget* owner = dialog->parentWidget()) {
      // Closed, it gives the keys back to the window it belongs to, unless another took them.
      QMetaObject::invokeMethod(
          owner,
          [window = QPointer<QWidget>(owner->window())] {
            if (window && window->isVisible() && QApplication::activeWindow() == nullptr) window->activateWindow();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

void ActivateDialogsWhenShown(QObject& owner) { new DialogActivator(owner); }

}  // namespace ui
