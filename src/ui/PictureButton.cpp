#include "ui/PictureButton.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "ui/Fonts.h"

namespace ui {
namespace {

constexpr int kPictureMargin = 6;
constexpr int kGlyphSide = 22;  // pictures beside a caption keep this side at most
constexpr int kFocusInset = 2;

bool IsPlainReturn(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return) return key.modifiers() == Qt::NoModifier;
  return key.key() == Qt::Key_Enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

PictureButton::PictureButton(Picture picture, const QString& caption, const QString& hint, QWidget* parent)
    : QToolButton(parent), picture_(picture), hint_(hint) {
  setAutoRaise(true);
  // Like a speed button a click leaves the focus where it is; the keyboard reaches it with Tab.
  setFocusPolicy(Qt::TabFocus);
  setToolTip(hint);
  setText(caption);
  setAccessibleName(caption.isEmpty() ? hint.trimmed() : caption.trimmed());
  setAccessibleDescription(hint.trimmed());
  setFont(BoldCaptionFont());
  setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  connect(this, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick();
  });
}

void PictureButton::place(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  const bool pictureOnly = text().isEmpty();
  int side = std::min(width, height) - kPictureMargin;
  if (!pictureOnly) side = std::min(side, kGlyphSide);
  const QSize pictureSize = picture_ == Picture::MakerLogo || picture_ == Picture::ProductLogo
                                ? QSize(width - kPictureMargin, height - kPictureMargin)
                                : QSize(side, side);
  setIcon(QIcon(DrawPicture(picture_, pictureSize)));
  setIconSize(pictureSize);
}

void PictureButton::nameShortcut(const QKeySequence& keys) {
  const QString named = QString("%1 (%2)").arg(hint_.trimmed(), keys.toString(QKeySequence::NativeText));
  setToolTip(named);
  setAccessibleDescription(named);
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
  // Return presses the button that has the focus, as in the desktop's dialogs.
  if (IsPlainReturn(*event)) {
    click();
    event->accept();
    return;
  }
  QToolButton::keyPressEvent(event);
}

void PictureButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  if (!hasFocus()) return;
  // A flat button draws no frame of its own: the focus mark shows which one Space and Return press.
  QStylePainter painter(this);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.state |= QStyle::State_KeyboardFocusChange;
  focus.rect = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

}  // namespace ui
