/*
 * Chains QWidget::setTabOrder over each consecutive pair, so Tab visits the controls in list
 * order.
 */
#include "ui/TabOrder.h"

#include <QWidget>

namespace ui {

void SetTabOrder(std::initializer_list<QWidget*> controls) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

}  // namespace ui
