// The window from the keyboard: every menu item reached by a letter of its own, F10 and Alt reaching
// the menu bar, every command with its key, Tab in reading order with the focus visible, the
// names a screen reader says, and in the small dialogs Return runs the default action (or the
// focused button) while Escape closes them.
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <map>

#include "FakeDevices.h"
#include "MainWindowFixture.h"
#include "config/SharedRecord.h"
#include "shell/QR7714_About.h"
#include "shell/QR7714_Ports.h"
#include "ui/ListCombo.h"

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

TEST_F(DialogKeys, TabReachesTheButtonsAndReturnPressesTheFocusedOne) {
  const FakeDevices devices(devRoot);
  dialogs.expectModal([](QDialog& dialog) {
    auto& about = dynamic_cast<Tfrm_About&>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&about] { return about.isActiveWindow(); })) << "the About box took no keys";
    EXPECT_EQ(about.focusWidget(), about.bt_Ok) << "the About box opens on Ok";
    about.reject();
  });
  window->bt_About->click();
  dialogs.expectModal([](QDialog& dialog) {
    auto& ports = dynamic_cast<Tfrm_Ports&>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&ports] { return ports.isActiveWindow(); })) << "Assign device took no keys";
    std::vector<const QWidget*> visited{ports.focusWidget()};
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(ports.focusWidget(), Qt::Key_Tab);
      visited.push_back(ports.focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<const QWidget*>{ports.cmb_Port, ports.lst_Devices, ports.bt_Ok, ports.bt_Cancel,
                                              ports.cmb_Port}));
    QTest::keyClick(ports.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(ports.focusWidget(), ports.bt_Cancel);
    QTest::keyClick(ports.bt_Cancel, Qt::Key_Return);
    EXPECT_FALSE(ports.isVisible());
    EXPECT_EQ(ports.result(), QDialog::Rejected) << "Return pressed Ok, not the focused Cancel";
    if (ports.isVisible()) ports.reject();
  });
  window->mn_AssignDevice->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_FALSE(std::filesystem::exists(paths.configDir / "COM1")) << "Cancel assigned a device";
}

}  // namespace

namespace {

using ui::testing::PressKey;

QAction* MenuNamed(const Tfrm_CfgMux& window, const QString& title) {
  for (QAction* menu : window.menuBar()->actions())
    if (menu->text() == title) return menu;
  return nullptr;
}

TEST_F(MainWindowTest, F10AndAltReachTheMenuBarAndTheArrowsMoveThrough) {
  OpenWindow();
  QMenuBar* bar = window->menuBar();
  // Alt pressed and released alone marks the first menu; the arrows move on and Down opens.
  PressKey(Qt::Key_Alt);
  ASSERT_EQ(bar->activeAction(), MenuNamed(*window, "&File")) << "Alt did not reach the menu bar";
  PressKey(Qt::Key_Right);
  PressKey(Qt::Key_Right);
  EXPECT_EQ(bar->activeAction(), MenuNamed(*window, "&Config"));
  PressKey(Qt::Key_Down);
  auto* config = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(config, nullptr) << "Down opened no menu";
  EXPECT_EQ(config, MenuNamed(*window, "&Config")->menu());
  PressKey(Qt::Key_Escape);
  PressKey(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow() && !QApplication::activePopupWidget(); }));

  // F10 opens the first menu.
  PressKey(Qt::Key_F10);
  EXPECT_EQ(bar->activeAction(), MenuNamed(*window, "&File"));
  EXPECT_EQ(QApplication::activePopupWidget(), MenuNamed(*window, "&File")->menu()) << "F10 opened no menu";
  PressKey(Qt::Key_Right);
  EXPECT_EQ(bar->activeAction(), MenuNamed(*window, "&Programs"));
  PressKey(Qt::Key_Escape);
  PressKey(Qt::Key_Escape);
}

TEST_F(MainWindowTest, TopMenusHaveLettersNoOtherTopMenuShares) {
  OpenWindow();
  QStringList letters;
  for (const QAction* menu : window->menuBar()->actions()) letters << QKeySequence::mnemonic(menu->text()).toString();
  EXPECT_EQ(letters, (QStringList{"Alt+F", "Alt+P", "Alt+C", "Alt+H"}));
}

// A command's key does what its button does, and nothing while the button is disabled.
TEST_F(MainWindowTest, CommandKeysFollowTheirButtons) {
  OpenWindow();
  window->lst_Prog->setFocus();
  for (const QKeySequence& keys : {QKeySequence("Ctrl+O"), QKeySequence("F5"), QKeySequence("F6"),
                                   QKeySequence("Ctrl+S"), QKeySequence("Ctrl+N")})
    QTest::keySequence(window->windowHandle(), keys);  // disconnected: nothing opens, nothing is said
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(dialogs.fileRequests().empty());

  ConnectToDevice();
  dialogs.expectFileChoice(ui::FileDialogKind::Open, std::nullopt);
  QTest::keySequence(window->windowHandle(), QKeySequence("Ctrl+O"));
  EXPECT_TRUE(dialogs.allConsumed()) << "Ctrl+O opened no chooser while Open is enabled";

  // Ctrl+N adds the typed name; Return there adds too, Delete there deletes a character.
  window->txt_NameProg->setFocus();
  TypeText(window->txt_NameProg, "One");
  QTest::keySequence(window->windowHandle(), QKeySequence("Ctrl+N"));
  TypeText(window->txt_NameProg, "Two");
  PressKey(Qt::Key_Return);
  TypeText(window->txt_NameProg, "Thre");
  PressKey(Qt::Key_Left);
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(window->txt_NameProg->text(), "Thr");
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));

  // On the list, Delete deletes the selected line and Return edits.
  window->lst_Prog->setFocus();
  window->lst_Prog->setCurrentRow(0);
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(ListLines(), QStringList{"Two"});
  dialogs.expectModal([](QDialog& editor) { editor.reject(); });
  PressKey(Qt::Key_Down);
  PressKey(Qt::Key_Return);
  EXPECT_TRUE(dialogs.allConsumed()) << "Return on the list opened no editor";
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }));

  // Delete of the last line disables Delete: its key then does nothing.
  window->lst_Prog->setFocus();
  window->lst_Prog->setCurrentRow(0);
  PressKey(Qt::Key_Delete);
  ASSERT_TRUE(ListLines().isEmpty());
  EXPECT_FALSE(window->bt_Delete->isEnabled());
  EXPECT_FALSE(window->mn_Delete->isEnabled());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MainWindowTest, TabVisitsTheControlsInReadingOrder) {
  OpenWindow();
  ConnectToDevice();
  window->txt_NameProg->setFocus();
  TypeText(window->txt_NameProg, "One");
  PressKey(Qt::Key_Return);  // the list buttons and Save enabled
  window->bt_Send->setEnabled(true);
  window->bt_Disconnect->setFocus(Qt::TabFocusReason);
  const std::vector<const QWidget*> expected{
      window->bt_Disconnect, window->bt_About, window->bt_Exit,  // Connect is disabled while connected
      window->txt_NetName, window->rdg_Mode->button(Tfrm_CfgMux::kModeByte), window->txt_BitRate, window->txt_TSID,
      window->txt_NameProg, window->bt_Add, window->lst_Prog, window->bt_Edit, window->bt_Open, window->bt_Delete,
      window->bt_Save, window->bt_Clear, window->bt_Get, window->bt_Ghost, window->bt_Send, window->bt_Disconnect};
  std::vector<const QWidget*> visited{QApplication::focusWidget()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    PressKey(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, EveryPictureButtonSaysItsNameAndHint) {
  OpenWindow();
  struct Spoken {
    ui::PictureButton* button;
    const char* name;
    const char* description;
  };
  const Spoken buttons[] = {
      {window->bt_Connect, "Connect", "Connect"},
      {window->bt_Disconnect, "Disconnect", "Disconnect"},
      {window->bt_About, "About", "About"},
      {window->bt_Exit, "Exit", "Exit (Ctrl+Q)"},
      {window->bt_Add, "Add", "Add new program in list (Ctrl+N)"},
      {window->bt_Edit, "Edit", "Configure Programs Pid (Return)"},
      {window->bt_Delete, "Delete", "Delete Program selected (Del)"},
      {window->bt_Clear, "Clear", "Delete all programs"},
      {window->bt_Ghost, "Ghost", "Configure ghost data"},
      {window->bt_Open, "Open", "Open file (Ctrl+O)"},
      {window->bt_Save, "Save", "Save in file (Ctrl+S)"},
      {window->bt_Get, "Get", "Get data from Multiplexer (F5)"},
      {window->bt_Send, "Send Mux", "Send data to Mux (F6)"},
      {window->bt_Corvane, "Corvane logo", ""},
  };
  for (const Spoken& spoken : buttons) {
    SCOPED_TRACE(spoken.name);
    EXPECT_EQ(spoken.button->accessibleName(), spoken.name);
    EXPECT_EQ(spoken.button->accessibleDescription(), spoken.description);
    if (*spoken.description != '\0') {
      EXPECT_EQ(spoken.button->toolTip(), spoken.description) << "the hint names the key";
    }
  }
  EXPECT_EQ(window->GreenLed->accessibleName(), "Connected");
  EXPECT_EQ(window->RedLed->accessibleName(), "Disconnected");
  EXPECT_FALSE(window->RedLed->accessibleDescription().isEmpty());
  EXPECT_EQ(window->lbl_Timer->accessibleName(), "Clock");
  EXPECT_EQ(window->lbl_Timer->accessibleDescription(), "Time of day");
}

// What a control looks like with and without the focus differs, so the focus can be seen.
TEST_F(MainWindowTest, FocusIsVisibleOnTheButtonsAndTheList) {
  OpenWindow();
  ConnectToDevice();
  for (QWidget* control : std::initializer_list<QWidget*>{window->bt_Disconnect, window->bt_Add, window->lst_Prog,
                                                          window->bt_Open, window->bt_Get}) {
    SCOPED_TRACE(control->accessibleName().toStdString() + control->metaObject()->className());
    window->txt_NetName->setFocus(Qt::TabFocusReason);
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_NE(control->grab().toImage(), without);
  }
}

}  // namespace
