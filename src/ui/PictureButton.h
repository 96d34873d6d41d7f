#pragma once
// A flat button with a drawn picture, an optional bold caption beside it and a hint (tool tip).
// OnClick runs when it is clicked (also by click() from the program, by Space, Return or Enter
// while it has the focus, and by the key named with nameShortcut). Tab reaches it but a click does
// not take the focus, so an edit is not left (no OnExit) when the button is clicked.
// A screen reader says its caption (the hint when it has none) and then its hint.

#include <QKeySequence>
#include <QToolButton>
#include <functional>

#include "ui/Pictures.h"

namespace ui {

class PictureButton : public QToolButton {
  Q_OBJECT
 public:
  PictureButton(Picture picture, const QString& caption, const QString& hint, QWidget* parent = nullptr);

  // Position and size in the parent's client coordinates; the picture is redrawn to fit.
  void place(int left, int top, int width, int height);
  // The hint and what a screen reader says name `keys`, the key that runs the button's command.
  void nameShortcut(const QKeySequence& keys);

  std::function<void()> OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Picture picture_;
  QString hint_;
};

}  // namespace ui
