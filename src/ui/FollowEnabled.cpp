#include "ui/FollowEnabled.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {
namespace {

// Lives as the leader's child, so it goes with the leader; the follower may go first.
class EnabledFollower final : public QObject {
 public:
  EnabledFollower(QWidget& leader, QAction& follower) : QObject(&leader), follower_(&follower) {
    leader.installEventFilter(this);
    follower.setEnabled(leader.isEnabled());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && follower_)
      follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
    return false;
  }

 private:
  QPointer<QAction> follower_;
};

}  // namespace

void FollowEnabled(QWidget& leader, QAction& follower) { new EnabledFollower(leader, follower); }

}  // namespace ui
