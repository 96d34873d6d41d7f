#pragma once
// The order in which Tab visits a form's controls, given as the user reads the form.

#include <initializer_list>

class QWidget;

namespace ui {

void SetTabOrder(std::initializer_list<QWidget*> controls);

}  // namespace ui
