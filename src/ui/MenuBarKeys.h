#pragma once
// The menu bar from the keyboard, as on the desktops where F10 and Alt always reach it: Alt pressed
// and released alone marks the first menu (the arrows then move, Down or Return opens), and F10
// opens the first menu. Qt does the Alt part on Linux only when the style asks for it.

class QMainWindow;

namespace ui {

void ReachMenuBarByKeyboard(QMainWindow& window);

}  // namespace ui
