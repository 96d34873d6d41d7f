/*
 * Makes a QAction owned by the window that clicks the button, keeps its enabled state with the
 * button's, and names a non-empty key on the button.
 */
#include "ui/ButtonAction.h"

#include <QAction>

#include "ui/FollowEnabled.h"
#include "ui/PictureButton.h"

namespace ui {

QAction* ButtonAction(PictureButton& button, const QString& caption, const QKeySequence& keys, QWidget& owner) {
  auto* action = new QAction(caption, &owner);
  action->setShortcut(keys);
  QObject::connect(action, &QAction::triggered, &button, [&button] { button.click(); });
  FollowEnabled(button, *action);
  if (!keys.isEmpty()) button.nameShortcut(keys);
  return action;
}

}  // namespace ui
