#pragma once
// A row of two push buttons at a dialog's bottom right: the action, then the one that closes. Return
// runs the action wherever the focus is, unless it is on the other button.

#include <QString>
#include <utility>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace ui {

std::pair<QPushButton*, QPushButton*> AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& action,
                                                   const QString& closing);

}  // namespace ui
