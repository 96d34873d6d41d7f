#include "ui/Edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

#include "ui/NameText.h"

namespace ui {
namespace {

// Refuses typed or pasted text longer than the edit's limit or, when asked, holding a character
// Windows-1252 cannot encode. Text set by the program is not held to it.
class TypingValidator final : public QValidator {
 public:
  explicit TypingValidator(Edit& edit) : QValidator(&edit), edit_(edit) {}
  State validate(QString& input, int&) const override {
    if (edit_.typingLimit() >= 0 && input.size() > edit_.typingLimit()) return Invalid;
    if (edit_.cp1252Only() && !EncodableInCp1252(input)) return Invalid;
    return Acceptable;
  }

 private:
  const Edit& edit_;
};

constexpr char16_t kKeyTab = 9;
constexpr char16_t kKeyDelete = 127;

char16_t KeyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyEnter;
    case Qt::Key_Backspace:
      return kKeyBackspace;
    default:
      break;
  }
  const QString text = event.text();
  if (text.size() != 1) return 0;
  const char16_t code = text.front().unicode();
  // Control characters (Ctrl+letter, Escape) are typed characters the filters see; Tab moves the
  // focus and Delete types nothing.
  if (code == kKeyTab || code == kKeyDelete) return 0;
  if (code < kFirstPrintable || text.front().isPrint()) return code;
  return 0;
}

}  // namespace

bool IsDigitKey(char16_t key) { return key >= u'0' && key <= u'9'; }

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new TypingValidator(*this));
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange();
  });
}

void Edit::setCp1252Only(bool on) { cp1252Only_ = on; }

bool Edit::hasRoomToType() const {
  return typingLimit_ < 0 || text().size() - selectedText().size() < typingLimit_;
}

void Edit::keyPressEvent(QKeyEvent* event) {
  const char16_t original = KeyCode(*event);
  char16_t key = original;
  if (original != 0 && OnKeyPress) OnKeyPress(key);
  const bool typesCharacter = key >= kFirstPrintable;
  if ((original != 0 && key == 0) || (typesCharacter && (!holdsCharacter(key) || !hasRoomToType()))) {
    event->accept();  // discarded by the handler, refused by the filter, or no room left to type it
    return;
  }
  if (key != original && typesCharacter) {
    insert(QString(QChar(key)));  // the handler replaced the character
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {  // Ctrl+V let through, Shift+Insert
    pasteHeld(QClipboard::Clipboard);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

bool Edit::holdsCharacter(char16_t character) const { return !holds_ || holds_(character); }

QString Edit::heldCharacters(const QString& text) const {
  QString held;
  for (const QChar c : text)
    if (c.isPrint() && holdsCharacter(c.unicode())) held += c;
  return held;
}

void Edit::pasteHeld(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString held = heldCharacters(QGuiApplication::clipboard()->text(mode));
  if (!held.isEmpty() || hasSelectedText()) insert(held);
}

void Edit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The menu's Paste (named with the line edit's own translation) goes through the same filter as
  // every other way text arrives.
  const QString pasteText = QLineEdit::tr("&Paste");
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(pasteText)) continue;
    disconnect(action, nullptr, this, nullptr);
    connect(action, &QAction::triggered, this, [this] { pasteHeld(QClipboard::Clipboard); });
  }
  menu->popup(event->globalPos());
  event->accept();
}

void Edit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the mouse's selection where the window system has one.
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    pasteHeld(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void Edit::dropEvent(QDropEvent* event) {
  // Text dragged within the edit has passed the filter already.
  if (event->source() == this || !event->mimeData()->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  QMimeData held;
  held.setText(heldCharacters(event->mimeData()->text()));
  QDropEvent filtered(event->position(), event->possibleActions(), &held, event->buttons(), event->modifiers(),
                      event->type());
  QLineEdit::dropEvent(&filtered);
  event->setDropAction(filtered.dropAction());
  event->setAccepted(filtered.isAccepted());
}

void Edit::inputMethodEvent(QInputMethodEvent* event) {
  const QString held = heldCharacters(event->commitString());
  if (held == event->commitString()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(held, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
}

void Edit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
      reason == Qt::MenuBarFocusReason)
    return;
  if (inExit_ || !OnExit) return;
  inExit_ = true;
  OnExit();
  inExit_ = false;
}

}  // namespace ui
