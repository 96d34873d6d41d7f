#pragma once
// A menu item and key for a picture button's command, so the keyboard reaches every command: it
// clicks the button, is offered exactly while the button is (a disabled command is disabled every
// way it can be reached), and the button's hint names the key.

#include <QKeySequence>
#include <QString>

class QAction;
class QWidget;

namespace ui {

class PictureButton;

// The action belongs to `owner` (the window); add it to a menu and, for a key that only one control
// may take (Qt::WidgetShortcut), to that control.
QAction* ButtonAction(PictureButton& button, const QString& caption, const QKeySequence& keys, QWidget& owner);

}  // namespace ui
