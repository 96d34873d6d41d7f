#include "ui/MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>

namespace ui {
namespace {

// The application's style, with Alt navigation of the menu bar turned on.
class AltNavigationStyle final : public QProxyStyle {
 public:
  AltNavigationStyle() : QProxyStyle(QApplication::style()->name()) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void ReachMenuBarByKeyboard(QMainWindow& window) {
  QMenuBar* bar = window.menuBar();
  auto* style = new AltNavigationStyle;
  style->setParent(bar);  // a widget does not own its style
  bar->setStyle(style);

  auto* openFirstMenu = new QAction(&window);
  openFirstMenu->setShortcut(Qt::Key_F10);
  openFirstMenu->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(openFirstMenu, &QAction::triggered, bar, [bar] {
    for (QAction* menu : bar->actions())
      if (menu->isVisible() && menu->isEnabled()) {
        bar->setActiveAction(menu);
        return;
      }
  });
  window.addAction(openFirstMenu);
}

}  // namespace ui
