// Message boxes and modal dialogs: the real Qt path answers with the form codes, and the scripted
// hook answers from its script and reports surprises.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "ui/Dialogs.h"
#include "ui/FixedDialog.h"
#include "ui/Fonts.h"

namespace {

using ui::testing::RunWhenModal;
using ui::testing::ScriptedDialogs;

// Clicks the button of a real message box that carries `role`.
void Answer(QWidget& modal, QMessageBox::StandardButton button) {
  // A reference dynamic_cast throws std::bad_cast when the modal window is not a QMessageBox.
  auto& box = dynamic_cast<QMessageBox&>(modal);
  box.button(button)->click();
}

// One row: the flags given to ui::MessageBox, the button to click, the icon the box must show, and
// the code MessageBox must return.
struct RealBoxCase {
  int flags;
  QMessageBox::StandardButton clicked;
  QMessageBox::Icon icon;
  int expected;
};

class RealMessageBox : public ::testing::TestWithParam<RealBoxCase> {};

TEST_P(RealMessageBox, ShowsTheIconAndReturnsTheFormAnswer) {
  const RealBoxCase c = GetParam();
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  // Registered before MessageBox, which blocks in the box's modal loop; the poll fires inside that
  // loop, reads icon and caption, then clicks, which closes the box.
  RunWhenModal([&](QWidget& modal) {
    icon = dynamic_cast<QMessageBox&>(modal).icon();
    caption = modal.windowTitle();
    Answer(modal, c.clicked);
  });
  EXPECT_EQ(ui::MessageBox("text", ui::kAppCaption, c.flags), c.expected);
  EXPECT_EQ(icon, c.icon);
  EXPECT_EQ(caption, ui::kAppCaption);
}

// Both yes/no rows expect the warning icon; only the clicked button and so the returned code
// differ.
INSTANTIATE_TEST_SUITE_P(
    Flags, RealMessageBox,
    ::testing::Values(RealBoxCase{ui::kMbStop, QMessageBox::Ok, QMessageBox::Critical, ui::kIdOk},
                      RealBoxCase{ui::kMbExclamation, QMessageBox::Ok, QMessageBox::Warning, ui::kIdOk},
                      RealBoxCase{ui::kMbYesNo, QMessageBox::Yes, QMessageBox::Warning, ui::kIdYes},
                      RealBoxCase{ui::kMbYesNo, QMessageBox::No, QMessageBox::Warning, ui::kIdNo},
                      RealBoxCase{ui::kMbInformation, QMessageBox::Ok, QMessageBox::Information, ui::kIdOk}));

// The three steps are consumed in order; messages() counts the message box and the simple message
// but not the file chooser, hence 2.
TEST(ScriptedDialogs, AnswersInOrderAndLogs) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes)
      .expectSimpleMessage("File corrupted!")
      .expectFileChoice(ui::FileDialogKind::Save, QString("/tmp/x.mux"));
  EXPECT_EQ(ui::MessageBox("Delete all items?", ui::kAppCaption, ui::kMbYesNo), ui::kIdYes);
  ui::ShowMessage("File corrupted!");
  EXPECT_EQ(ui::ChooseFile(ui::FileDialogKind::Save, {}), QString("/tmp/x.mux"));
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(dialogs.messages().size(), 2u);
}

// The hook is created inside the block so its destructor also runs under EXPECT_NONFATAL_FAILURE,
// which checks the failure text contains "unexpected message box".
TEST(ScriptedDialogs, UnexpectedMessageFailsAndAnswersNo) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedDialogs dialogs;
        EXPECT_EQ(ui::MessageBox("Surprise", ui::kAppCaption, ui::kMbYesNo), ui::kIdNo);
      },
      "unexpected message box");
}

// The text matches but kMbStop differs from kMbExclamation, so the flags check fails with a
// message naming "flags".
TEST(ScriptedDialogs, WrongFlagsFail) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedDialogs dialogs;
        dialogs.expectMessage("Error at Save.", ui::kMbStop);
        ui::MessageBox("Error at Save.", ui::kAppCaption, ui::kMbExclamation);
      },
      "flags");
}

// Nothing is shown, so the failure comes from the destructor as the block ends.
TEST(ScriptedDialogs, MissingMessageFailsAtTheEnd) {
  EXPECT_NONFATAL_FAILURE({ ScriptedDialogs dialogs; dialogs.expectSimpleMessage("never"); },
                          "never appeared");
}

TEST(ScriptedDialogs, ModalDialogIsDrivenInsideItsLoop) {
  ScriptedDialogs dialogs;
  QDialog dialog;
  bool wasModalAndVisible = false;
  // By the time drive runs, the modal step is already popped, so the nested box is matched against
  // the expectMessage queued after it.
  dialogs.expectModal([&](QDialog& shown) {
    wasModalAndVisible = shown.isVisible() && QApplication::activeModalWidget() == &shown;
    // a message raised from inside the dialog is scripted too
    ui::MessageBox("inside", ui::kAppCaption, ui::kMbExclamation);
    shown.accept();
  });
  dialogs.expectMessage("inside", ui::kMbExclamation);
  // ShowModal returns exec()'s result, Accepted because drive called accept().
  EXPECT_EQ(ui::ShowModal(dialog), QDialog::Accepted);
  EXPECT_TRUE(wasModalAndVisible);
}

TEST(FixedDialog, TakesTheCaptionFontAndSizeAndSitsOverTheMiddleOfItsParent) {
  QWidget parent;
  parent.setGeometry(100, 80, 800, 600);
  QDialog dialog(&parent, ui::kFixedDialogFlags);
  ui::SetUpFixedDialog(dialog, 336, 212);
  EXPECT_EQ(dialog.windowTitle(), ui::kAppCaption);
  EXPECT_EQ(dialog.font(), ui::FormFont());
  EXPECT_EQ(dialog.minimumSize(), QSize(336, 212));
  EXPECT_EQ(dialog.maximumSize(), QSize(336, 212));
  // The parent spans (100,80) to (899,679), so its center is (499,379), and the dialog's center
  // must land there.
  EXPECT_EQ(dialog.geometry().center(), parent.geometry().center());
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

  QDialog alone(nullptr, ui::kFixedDialogFlags);
  ui::SetUpFixedDialog(alone, 336, 212);
  // With no parent there is nothing to center over, so the position stays at its default.
  EXPECT_EQ(alone.pos(), QPoint(0, 0)) << "without a parent the window system places it";
}

// Each listed line is preceded by a newline; with 4 lines and a limit of 2, the rest is counted as
// 4 - 2 = 2 more.
TEST(FirstLinesAndCount, ListsTheFirstLinesAndCountsTheRest) {
  EXPECT_EQ(ui::FirstLinesAndCount({}, 2), "");
  EXPECT_EQ(ui::FirstLinesAndCount({"a", "b"}, 2), "\na\nb");
  EXPECT_EQ(ui::FirstLinesAndCount({"a", "b", "c", "d"}, 2), "\na\nb\n... and 2 more.");
}

}  // namespace
