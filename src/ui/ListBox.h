#pragma once
// A list of text lines whose frame shows the focus: the style marks only the current line, and
// only after keyboard navigation, so an empty list or one without a current line shows none.

#include <QListWidget>

namespace ui {

class ListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit ListBox(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

}  // namespace ui
