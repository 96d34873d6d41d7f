#pragma once
// A menu item offered exactly while a control is: the item takes the control's enabled state now
// and again on every change, whichever handler makes it.

class QAction;
class QWidget;

namespace ui {

void FollowEnabled(QWidget& leader, QAction& follower);

}  // namespace ui
