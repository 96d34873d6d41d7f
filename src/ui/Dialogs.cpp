/*
 * Sends every message box, modal run and file chooser through one DialogHook: each free function
 * asks Hook(), which uses the installed hook or else QtDialogs. QtDialogs builds each Qt dialog on
 * the stack, parented to the active window, and runs it modally; ChooseFile wraps the hook with
 * the remembered folder of each kind of file.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/RecentFolders.h"

namespace ui {
namespace {

// Null when no window of the application is active; the dialog then has no parent and the window
// system places it.
QWidget* DialogParent() { return QApplication::activeWindow(); }

class QtDialogs final : public DialogHook {
 public:
  int messageBox(const QString& text, const QString& caption, int flags) override {
    QMessageBox box(DialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    // Only exact flag values pick the icon: kMbExclamation, kMbYesNo and kMbYesNoDefaultNo (52 |
    // 256 = 308) all fall to the warning icon.
    switch (flags) {
      case kMbStop:
        box.setIcon(QMessageBox::Critical);
        break;
      case kMbInformation:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    if (flags == kMbYesNo || flags == kMbYesNoDefaultNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(flags == kMbYesNo ? QMessageBox::Yes : QMessageBox::No);
      // Anything but Yes, closing the box included, answers kIdNo.
      return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
  }

  void showMessage(const QString& text) override {
    QMessageBox box(DialogParent());
    box.setWindowTitle(kAppCaption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
  }

  int showModal(QDialog& dialog) override { return dialog.exec(); }

  std::optional<QString> chooseFile(FileDialogKind kind, const FileDialogRequest& request) override {
    QFileDialog dialog(DialogParent(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // neither dialog insists that the file exists
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.suggestedName.isEmpty()) dialog.selectFile(request.suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
  }
};

// Built on first use and kept until the program ends.
QtDialogs& RealDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

DialogHook* g_hook = nullptr;

DialogHook& Hook() { return g_hook != nullptr ? *g_hook : RealDialogs(); }

}  // namespace

// Returning the previous hook lets a test put it back when it ends; nothing here owns or deletes a
// hook.
DialogHook* SetDialogHook(DialogHook* hook) {
  DialogHook* previous = g_hook;
  g_hook = hook;
  return previous;
}

int MessageBox(const QString& text, const QString& caption, int flags) {
  return Hook().messageBox(text, caption, flags);
}

void ShowMessage(const QString& text) { Hook().showMessage(text); }

int ShowModal(QDialog& dialog) { return Hook().showModal(dialog); }

std::optional<QString> ChooseFile(FileDialogKind kind, FileDialogRequest request) {
  // Any folder the caller set is replaced; a cancelled chooser leaves the remembered folder as it
  // was.
  request.folder = LastFolderOf(request.defaultSuffix);
  std::optional<QString> chosen = Hook().chooseFile(kind, request);
  if (chosen) RememberFolderOf(request.defaultSuffix, *chosen);
  return chosen;
}

QString FirstLinesAndCount(const QStringList& lines, qsizetype shown) {
  QString text;
  // Each line gets a leading newline, so the text starts with one: lines a, b, c, d with shown 2
  // give "\na\nb\n... and 2 more."; an empty list gives an empty string.
  for (qsizetype i = 0; i < lines.size() && i < shown; ++i) text += "\n" + lines[i];
  if (lines.size() > shown) text += QString("\n... and %1 more.").arg(lines.size() - shown);
  return text;
}

}  // namespace ui
