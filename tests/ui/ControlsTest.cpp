// The controls driven as a user would: typing through the key filters, leaving fields, picking.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "UserInput.h"
#include "ui/BusyDialog.h"
#include "ui/Edit.h"
#include "ui/ListCombo.h"
#include "ui/ReportView.h"

namespace {

using ui::testing::TypeText;

// A window with two edits, so the focus can leave the first one.
class TwoEdits : public ::testing::Test {
 protected:
  // Waits for the window to become active, so that moving focus between the edits gives real focus
  // events.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    first = new ui::Edit(&window);
    second = new ui::Edit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
  }

  QWidget window;
  ui::Edit* first = nullptr;
  ui::Edit* second = nullptr;
};

TEST_F(TwoEdits, KeyPressSeesCharacterCodesAndCanDiscard) {
  std::vector<char16_t> seen;
  // The key comes by reference: setting it to 0 discards it, while backspace (8) and return (13)
  // also pass through.
  first->OnKeyPress = [&](char16_t& key) {
    seen.push_back(key);
    if (!ui::IsDigitKey(key) && key != ui::kKeyBackspace) key = 0;
  };
  QTest::keyClicks(first, "1a2.3");
  QTest::keyClick(first, Qt::Key_Backspace);
  QTest::keyClick(first, Qt::Key_Return);
  // a and . are discarded, and backspace removes 3, which leaves 12.
  EXPECT_EQ(first->text(), "12");
  EXPECT_EQ(seen, (std::vector<char16_t>{u'1', u'a', u'2', u'.', u'3', 8, 13}));
}

TEST_F(TwoEdits, ControlCharactersReachKeyPressButKeysWithoutACharacterDoNot) {
  std::vector<char16_t> seen;
  first->OnKeyPress = [&](char16_t& key) {
    seen.push_back(key);
    key = 0;
  };
  QApplication::clipboard()->setText("99");
  // Ctrl+V and Escape type the control characters 22 and 27, as the window system delivers them.
  QTest::sendKeyEvent(QTest::Click, first, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Click, first, Qt::Key_Escape, QString(QChar(0x1B)), Qt::NoModifier);
  // Left and Delete carry no character, so OnKeyPress never sees them.
  QTest::keyClick(first, Qt::Key_Left);
  QTest::keyClick(first, Qt::Key_Delete);
  EXPECT_EQ(seen, (std::vector<char16_t>{22, 27}));
  // The handler zeroed every key, so the paste that Ctrl+V would have made never happens.
  EXPECT_TRUE(first->text().isEmpty()) << "a discarded Ctrl+V pastes nothing";
}

TEST_F(TwoEdits, CharacterFilterRefusesTypedKeysAfterKeyPressHasSeenThem) {
  std::vector<char16_t> seen;
  first->OnKeyPress = [&](char16_t& key) { seen.push_back(key); };
  // The filter runs after OnKeyPress, which still sees every key, including the ones the filter
  // refuses.
  first->setCharacterFilter(ui::IsDigitKey);
  QTest::keyClicks(first, "1a2.3");
  QTest::keyClick(first, Qt::Key_Backspace);
  EXPECT_EQ(first->text(), "12") << "backspace is no character the filter judges";
  EXPECT_EQ(seen, (std::vector<char16_t>{u'1', u'a', u'2', u'.', u'3', 8}));

  // Without OnKeyPress the filter still holds: x is refused and 4 is kept.
  first->OnKeyPress = nullptr;
  QTest::keyClicks(first, "x4");
  EXPECT_EQ(first->text(), "124");
}

TEST_F(TwoEdits, LengthLimitsTypingButNotTextSetByTheProgram) {
  first->setTypingLimit(4);
  first->setText("20000");  // a value read from a file or the device is shown whole
  EXPECT_EQ(first->text(), "20000");
  QTest::keyClicks(first, "1");
  EXPECT_EQ(first->text(), "20000") << "no room to type";
  first->clear();
  // The limit cuts typing at four characters, so 5 and 6 are dropped.
  QTest::keyClicks(first, "123456");
  EXPECT_EQ(first->text(), "1234");
}

TEST_F(TwoEdits, ChangeRunsForTypingAndForTheProgram) {
  int changes = 0;
  first->OnChange = [&] { ++changes; };
  QTest::keyClicks(first, "ab");
  first->setText("xyz");
  // Two typed characters and one setText make three changes.
  EXPECT_EQ(changes, 3);
}

TEST_F(TwoEdits, ExitRunsOnceWhenFocusMovesEvenWithoutAChange) {
  int exits = 0;
  first->OnExit = [&] { ++exits; };
  second->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(exits, 1);
  first->setFocus();
  // Focus goes back to first and leaves it again, a second exit with no edit between.
  second->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(exits, 2);
}

TEST_F(TwoEdits, MessageBoxFromExitDoesNotReenterIt) {
  int exits = 0;
  // A real modal box takes the activation away from the window; closing it gives it back.
  first->OnExit = [&] {
    ++exits;
    // Schedules the dialog's close for when it becomes modal, so exec below returns. The modal box
    // takes focus away, and the count of one shows OnExit is not run again for that.
    ui::testing::RunWhenModal([](QWidget& box) { box.close(); });
    QDialog box(&window);
    box.exec();
  };
  second->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(exits, 1);
}

TEST_F(TwoEdits, Cp1252EditRefusesCharactersOutsideTheCodePageAndCountsBytes) {
  first->setCp1252Only(true);
  first->setTypingLimit(10);
  // é and € fit the code page, while ő and 中 are refused.
  TypeText(first, QString::fromUtf8("Caf\u00e9 \u20ac\u0151\u4e2d"));
  EXPECT_EQ(first->text(), QString::fromUtf8("Caf\u00e9 \u20ac"));
  QTest::keyClicks(first, "123456789");
  // Café and € make six characters; the limit of 10 lets four of the nine digits in.
  EXPECT_EQ(first->text().size(), 10);
}

// Text that arrives whole rather than key by key, each way a user can bring it into an edit.
enum class TextArrival { ShiftInsert, ControlV, ContextMenuPaste, Drop, InputMethod };

// Lets gtest print the parameter as a number in failure messages.
void PrintTo(TextArrival arrival, std::ostream* out) { *out << static_cast<int>(arrival); }

void BringText(ui::Edit& edit, TextArrival arrival, const QString& text) {
  switch (arrival) {
    case TextArrival::ShiftInsert:
      QApplication::clipboard()->setText(text);
      QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
      break;
    case TextArrival::ControlV:
      QApplication::clipboard()->setText(text);
      // As in the key-press test, Ctrl+V is sent with its control character 22.
      QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
      break;
    case TextArrival::ContextMenuPaste: {
      QApplication::clipboard()->setText(text);
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(&edit, &event);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr) << "no context menu";
      QAction* paste = nullptr;
      for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
      ASSERT_NE(paste, nullptr) << "no Paste in the context menu";
      paste->trigger();
      menu->close();
      break;
    }
    case TextArrival::Drop: {
      QMimeData mime;
      mime.setText(text);
      // The drag-enter event comes first so that the edit accepts the drop that follows.
      QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&edit, &enter);
      QDropEvent event(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&edit, &event);
      break;
    }
    case TextArrival::InputMethod: {
      QInputMethodEvent event;
      event.setCommitString(text);
      QApplication::sendEvent(&edit, &event);
      break;
    }
  }
  // Lets any queued work from the paste, drop or input event finish before the caller checks the
  // text.
  QApplication::processEvents();
}

class TextArrivingWhole : public TwoEdits, public ::testing::WithParamInterface<TextArrival> {};

TEST_P(TextArrivingWhole, KeepsOnlyTheCharactersTheFieldHolds) {
  first->OnKeyPress = [](char16_t& key) {
    // Without this, Ctrl+V would be discarded like every other non-digit key, and that path would
    // paste nothing.
    if (key == 22) return;  // lets Ctrl+V through to paste
    if (!ui::IsDigitKey(key) && key != ui::kKeyBackspace) key = 0;
  };
  first->setCharacterFilter(ui::IsDigitKey);
  // The minus sign and x are dropped, which leaves 57.
  BringText(*first, GetParam(), QStringLiteral("-5x7"));
  EXPECT_EQ(first->text(), QStringLiteral("57"));

  // The length limit holds for what is left, as for typing.
  first->setTypingLimit(3);
  // After filtering, 1.2 leaves 12, which does not fit in the limit beside 57, and the check
  // expects none of it inserted, not a cut part.
  BringText(*first, GetParam(), QStringLiteral("1.2"));
  EXPECT_EQ(first->text(), QStringLiteral("57")) << "five digits do not fit in three";
}

TEST_P(TextArrivingWhole, WithoutAFilterKeepsPrintableCharactersOnly) {
  // Escape and tab are dropped even without a character filter.
  BringText(*first, GetParam(), QStringLiteral("a\x1b" "b\tc"));
  EXPECT_EQ(first->text(), QStringLiteral("abc"));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, TextArrivingWhole,
                         ::testing::Values(TextArrival::ShiftInsert, TextArrival::ControlV,
                                           TextArrival::ContextMenuPaste, TextArrival::Drop,
                                           TextArrival::InputMethod),
                         [](const ::testing::TestParamInfo<TextArrival>& param) {
                           switch (param.param) {
                             case TextArrival::ShiftInsert: return "ShiftInsert";
                             case TextArrival::ControlV: return "ControlV";
                             case TextArrival::ContextMenuPaste: return "ContextMenuPaste";
                             case TextArrival::Drop: return "Drop";
                             // InputMethod leaves the switch, so every path returns a name and the
                             // function ends with a return.
                             case TextArrival::InputMethod: break;
                           }
                           return "InputMethod";
                         });

TEST(ListCombo, TypingIsDiscardedAndPickingClicks) {
  ui::ListCombo combo;
  combo.setItems({"alpha", "beta", "gamma"});
  combo.setItemIndex(0);
  int clicks = 0;
  combo.OnClick = [&] { ++clicks; };
  combo.show();
  // Typing in the closed combo does not move the selection off the first item.
  QTest::keyClicks(&combo, "g");
  EXPECT_EQ(combo.itemIndex(), 0);
  combo.showPopup();
  QTest::keyClicks(combo.view(), "b");
  EXPECT_EQ(combo.view()->currentIndex().row(), 0) << "typing in the open list picks nothing";
  combo.hidePopup();
  // Emitting activated, as picking from the list does, runs OnClick once.
  combo.activated(2);
  EXPECT_EQ(clicks, 1);
}

TEST(ReportView, RowsCaptionsAndSelection) {
  ui::ReportView view;
  static constexpr ui::ReportColumn kColumns[] = {{"Name", 80}, {"PID", 40, Qt::AlignRight}};
  view.setColumns(kColumns);
  int clicks = 0;
  view.OnClick = [&] { ++clicks; };
  EXPECT_EQ(view.selectedRow(), -1);
  view.addRow("one", {"  10"});
  view.addRow("two", {"  20"});
  view.setRow(1, "deux", {"  22"});
  EXPECT_EQ(view.caption(1), "deux");
  // subItem counts columns after the caption, so column 0 here is PID, and item(1, 1) takes its
  // right alignment from kColumns.
  EXPECT_EQ(view.subItem(1, 0), "  22");
  EXPECT_EQ(view.item(1, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  view.selectRowAt(1);
  EXPECT_EQ(view.selectedRow(), 1);
  // selectRowAt leaves OnClick unrun; only the mouse click below counts.
  EXPECT_EQ(clicks, 0) << "selection by the program is no click";
  view.show();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.item(0, 0)).center());
  EXPECT_EQ(view.selectedRow(), 0);
  EXPECT_EQ(clicks, 1);
  view.clearRowSelection();
  EXPECT_EQ(view.selectedRow(), -1);
}

TEST(BusyDialog, PumpRunsTimersButNoInput) {
  QWidget window;
  QLineEdit* edit = new QLineEdit(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ui::BusyDialog busy(&window, "work");
  // The dialog makes itself modal as soon as it is constructed.
  EXPECT_EQ(QApplication::activeModalWidget(), &busy);
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  busy.setProgress("Loading", 3, 10);
  QTest::qSleep(20);  // pump() skips calls that come sooner than its interval
  busy.pump();
  EXPECT_TRUE(timerRan);
  EXPECT_EQ(busy.progressValue(), 3);
  // The user clicks into the window and types while the work runs (through the window system,
  // as real input arrives).
  edit->setFocus();
  // Click and key go to the window handle, so they pass through the window system the way real
  // input does and meet the modal block.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, edit->geometry().center());
  QTest::keyClick(window.windowHandle(), Qt::Key_A, {});
  QTest::qSleep(20);
  busy.pump();
  // pump let the timer run but not this input, so the edit stays empty.
  EXPECT_TRUE(edit->text().isEmpty());
}

}  // namespace
