#pragma once
// The menu bar from the keyboard, as on the desktops where F10 always reaches it: F10 opens the
// first menu and the arrows then move through the menus and their items. (Alt pressed and
// released alone marks the first menu through the style, and Alt with a menu's letter opens it.)

class QMainWindow;

namespace ui {

void ReachMenuBarByKeyboard(QMainWindow& window);

}  // namespace ui
