#include "shell/LinkMessages.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "link/Ser350.h"
#include "ui/BusyDialog.h"
#include "ui/Dialogs.h"
#include "ui/NameText.h"

namespace {

constexpr int kRetryWhileBusyMs = 100;

// A box or a change of the window in the middle of a transfer would stall or upset it: `action`
// waits until the progress window has gone.
void RunOutsideTransfers(const std::function<void()>& action) {
  if (qobject_cast<ui::BusyDialog*>(QApplication::activeModalWidget()) != nullptr) {
    QTimer::singleShot(kRetryWhileBusyMs, qApp, [action] { RunOutsideTransfers(action); });
    return;
  }
  action();
}

void ShowLinkMessage(const QString& text) {
  RunOutsideTransfers([text] { ui::MessageBox(text, kLinkCaption, ui::kMbStop); });
}

}  // namespace

void InstallLinkMessageBoxes(SerialLink& link) {
  link.SetMessageSink([](const std::string& bytes) {
    const QString text = ui::TextFromMessageBytes(bytes);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    if (QThread::currentThread() == app->thread()) {
      ui::MessageBox(text, kLinkCaption, ui::kMbStop);
      return;
    }
    QMetaObject::invokeMethod(app, [text] { ShowLinkMessage(text); }, Qt::QueuedConnection);
  });
}

bool LinkConnectedOrSaySo(const SerialLink& link) {
  if (link.IsConnected()) return true;
  ui::MessageBox(QString::fromUtf8("Sem comunica\u00e7\u00e3o serial."), ui::kAppCaption, ui::kMbStop);
  return false;
}

void InstallLinkClosedHandler(SerialLink& link, QObject* receiver, std::function<void()> onClosed) {
  // Always posted, also from the UI thread: the window changes once the handler that was using
  // the link has returned.
  link.SetClosedSink([guard = QPointer<QObject>(receiver), onClosed = std::move(onClosed)] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [guard, onClosed] {
          RunOutsideTransfers([guard, onClosed] {
            if (guard) onClosed();
          });
        },
        Qt::QueuedConnection);
  });
}
