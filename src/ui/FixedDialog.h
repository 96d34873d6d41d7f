#pragma once
// The small dialogs of a fixed size (About, the check's findings, the choice of port): a title bar
// with only its close button, the application's caption and the form font, placed over the middle
// of the window that opened them. Return runs the dialog's default action, Escape closes it.

#include <QDialog>

class QAbstractButton;

namespace ui {

inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Gives `dialog` the caption, the font and its client size, and centres it on its parent (a dialog
// without one is placed by the window system).
void SetUpFixedDialog(QDialog& dialog, int clientWidth, int clientHeight);

// Return and Enter click `button`, the dialog's default action, wherever the focus is in `dialog`:
// the dialog's picture buttons take no focus, so no focused button can take the key for itself.
void SetDefaultButton(QDialog& dialog, QAbstractButton& button);

}  // namespace ui
