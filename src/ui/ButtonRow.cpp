/*
 * Lays out a stretch before both buttons so they sit at the right, makes the action button the
 * dialog's default, and returns both for the caller to connect.
 */
#include "ui/ButtonRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

std::pair<QPushButton*, QPushButton*> AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& action,
                                                   const QString& closing) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* first = new QPushButton(action, dialog);
  first->setDefault(true);
  auto* second = new QPushButton(closing, dialog);
  row->addWidget(first);
  row->addWidget(second);
  layout->addLayout(row);
  return {first, second};
}

}  // namespace ui
