// The window from the keyboard: every menu item reached by a letter of its own, and in the small
// dialogs Return runs the default action wherever the focus is while Escape closes them.
#include <QDialog>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <map>

#include "FakeDevices.h"
#include "MainWindowFixture.h"
#include "config/SharedRecord.h"

namespace {

// Alt plus the letter after "&" opens or runs an item; two items of one menu with one letter make
// the first unreachable that way.
void ExpectLettersOfTheirOwn(const QList<QAction*>& items, const QString& menu) {
  std::map<QString, QString> itemOfLetter;
  for (const QAction* item : items) {
    if (item->isSeparator()) continue;
    const QString letter = QKeySequence::mnemonic(item->text()).toString();
    EXPECT_FALSE(letter.isEmpty()) << (item->text() + " in " + menu + " has no letter").toStdString();
    if (!letter.isEmpty()) {
      const auto [first, isNew] = itemOfLetter.emplace(letter, item->text());
      EXPECT_TRUE(isNew) << (item->text() + " and " + first->second + " in " + menu + " share " + letter).toStdString();
    }
    if (item->menu() != nullptr) ExpectLettersOfTheirOwn(item->menu()->actions(), item->text());
  }
}

TEST_F(MainWindowTest, EveryMenuItemHasALetterOfItsOwnInItsMenu) {
  OpenWindow();
  ExpectLettersOfTheirOwn(window->menuBar()->actions(), "the menu bar");
}

class DialogKeys : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    window->DeviceFolder = devRoot;
  }

  // Opens a dialog with `open`, presses `key` where the dialog has its focus (on the dialog when
  // none of its controls has it) and returns the dialog's result; a dialog the key left open fails.
  int PressIn(const std::function<void()>& open, Qt::Key key) {
    int result = -1;
    dialogs.expectModal([&](QDialog& dialog) {
      QWidget* focus = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
      QTest::keyClick(focus, key);
      if (dialog.isVisible()) {
        ADD_FAILURE() << "the key left the dialog open";
        dialog.reject();
      }
      result = dialog.result();
    });
    open();
    EXPECT_TRUE(dialogs.allConsumed());
    return result;
  }

  std::filesystem::path devRoot = std::filesystem::path(dir.path().toStdString()) / "dev";
};

TEST_F(DialogKeys, ReturnRunsTheDefaultActionAndEscapeCloses) {
  const FakeDevices devices(devRoot);
  // Two programs of one name, the second with service ID 0: findings for the check's list.
  MuxConfig& cfg = SharedMuxConfig();
  AddSimpleProgram(cfg, "One");
  AddSimpleProgram(cfg, "One");
  cfg.A.Services[1].ServiceId = cfg.A.Programs[1].ServiceId = 0;
  struct Dialog {
    const char* what;
    std::function<void()> open;
  };
  const Dialog dialogsOfTheWindow[] = {
      {"About", [this] { window->bt_About->click(); }},
      {"Check configuration", [this] { window->mn_Check->trigger(); }},
      {"Assign device", [this] { window->mn_AssignDevice->trigger(); }},
  };
  for (const Dialog& dialog : dialogsOfTheWindow) {
    SCOPED_TRACE(dialog.what);
    EXPECT_EQ(PressIn(dialog.open, Qt::Key_Return), QDialog::Accepted);
    EXPECT_EQ(PressIn(dialog.open, Qt::Key_Enter), QDialog::Accepted);
    EXPECT_EQ(PressIn(dialog.open, Qt::Key_Escape), QDialog::Rejected);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(paths.configDir / "COM1")) << "Return did not assign the device";
}

}  // namespace
