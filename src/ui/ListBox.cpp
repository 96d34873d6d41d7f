#include "ui/ListBox.h"

#include <QEvent>
#include <QPainter>

namespace ui {
namespace {

constexpr int kFocusFrameWidth = 2;

}  // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {}

bool ListBox::event(QEvent* event) {
  const bool handled = QListWidget::event(event);
  // The frame is painted here, on the list itself; the lines are painted on its viewport.
  if (event->type() == QEvent::Paint && hasFocus()) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kFocusFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const int half = kFocusFrameWidth / 2;
    painter.drawRect(rect().adjusted(half, half, -half, -half));
  }
  return handled;
}

}  // namespace ui
