#pragma once
// A dialog that opens takes the keyboard: it is made the active window when shown, and gives the
// keyboard back to the window it belongs to when it closes. A window manager
// does this on most desktops; without one (a bare X server, a kiosk) nothing else would, and the
// keys would go on reaching the window below, which the dialog blocks.

class QObject;

namespace ui {

// Watches the whole application for as long as `owner` lives.
void ActivateDialogsWhenShown(QObject& owner);

}  // namespace ui
