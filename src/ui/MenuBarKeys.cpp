/*
 * Adds a window-wide F10 action that makes the menu bar's first usable menu active.
 */
#include "ui/MenuBarKeys.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace ui {

void ReachMenuBarByKeyboard(QMainWindow& window) {
  auto* f10 = new QAction(&window);
  f10->setShortcut(QKeySequence(Qt::Key_F10));
  QObject::connect(f10, &QAction::triggered, &window, [&window] {
    QMenuBar* bar = window.menuBar();
    // Hidden or disabled menus are skipped; with none usable, F10 does nothing.
    for (QAction* menu : bar->actions())
      if (menu->isVisible() && menu->isEnabled()) {
        bar->setActiveAction(menu);
        return;
      }
  });
  window.addAction(f10);
}

}  // namespace ui
