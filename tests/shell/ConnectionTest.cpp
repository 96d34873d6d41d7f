// Start-up, the port choice and its file, Connect and Disconnect with the window's state table,
// Exit and About.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "MainWindowFixture.h"
#include "config/MuxFile.h"
#include "config/SharedRecord.h"
#include "link/Ser350.h"
#include "shell/QR7714_About.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Led.h"
#include "ui/PictureButton.h"
#include "ui/RadioGroup.h"

namespace {

// Indexes into ControlRow::expected: the window just opened, after Connect, and after Disconnect.
enum Column { kAtStart, kAfterConnect, kAfterDisconnect };

// One row of the state table. It holds a name for failure output, a reader for the control's
// state, and the expected value for each Column.
struct ControlRow {
  const char* name;
  std::function<bool(Tfrm_CfgMux&)> enabled;
  std::array<bool, 3> expected;
};

// Turns a pointer to any control member of Tfrm_CfgMux into a reader of its isEnabled(). Each row
// then names its control only once.
template <class Control>
std::function<bool(Tfrm_CfgMux&)> Enabled(Control* Tfrm_CfgMux::*member) {
  return [member](Tfrm_CfgMux& w) { return (w.*member)->isEnabled(); };
}

// The window's state table, control by control. bt_Save is enabled by the Add done before
// Connect's column is read back, so the table's "unchanged" column holds for the others only.
const std::vector<ControlRow>& StateTable() {
  // The table is built on first call and shared by every test. mn_Port is a menu, so its state is
  // read through menuAction(). The RedLed row tests visibility, not enabling. Rows that are false
  // in all three columns are controls these steps never turn on.
  static const std::vector<ControlRow> rows = {
      {"bt_Connect", Enabled(&Tfrm_CfgMux::bt_Connect), {true, false, true}},
      {"mn_Connect", Enabled(&Tfrm_CfgMux::mn_Connect), {true, false, true}},
      {"bt_Disconnect", Enabled(&Tfrm_CfgMux::bt_Disconnect), {false, true, false}},
      {"mn_Disconnect", Enabled(&Tfrm_CfgMux::mn_Disconnect), {false, true, false}},
      {"mn_Port", [](Tfrm_CfgMux& w) { return w.mn_Port->menuAction()->isEnabled(); }, {true, false, true}},
      {"mn_Compare", Enabled(&Tfrm_CfgMux::mn_Compare), {false, true, false}},
      {"bt_Add", Enabled(&Tfrm_CfgMux::bt_Add), {false, true, false}},
      {"bt_Get", Enabled(&Tfrm_CfgMux::bt_Get), {false, true, false}},
      {"bt_Open", Enabled(&Tfrm_CfgMux::bt_Open), {false, true, false}},
      {"bt_Ghost", Enabled(&Tfrm_CfgMux::bt_Ghost), {false, true, false}},
      {"txt_NameProg", Enabled(&Tfrm_CfgMux::txt_NameProg), {false, true, false}},
      {"txt_NetName", Enabled(&Tfrm_CfgMux::txt_NetName), {false, true, false}},
      {"txt_TSID", Enabled(&Tfrm_CfgMux::txt_TSID), {false, true, false}},
      {"txt_BitRate", Enabled(&Tfrm_CfgMux::txt_BitRate), {false, true, false}},
      {"bt_Edit", Enabled(&Tfrm_CfgMux::bt_Edit), {false, false, false}},
      {"bt_Delete", Enabled(&Tfrm_CfgMux::bt_Delete), {false, false, false}},
      {"bt_Clear", Enabled(&Tfrm_CfgMux::bt_Clear), {false, false, false}},
      {"bt_Save", Enabled(&Tfrm_CfgMux::bt_Save), {false, false, false}},
      {"bt_Send", Enabled(&Tfrm_CfgMux::bt_Send), {false, false, false}},
      {"RedLed visible", [](Tfrm_CfgMux& w) { return w.RedLed->isVisible(); }, {true, false, true}},
      {"rdg_Mode", Enabled(&Tfrm_CfgMux::rdg_Mode), {true, true, true}},
      {"bt_About", Enabled(&Tfrm_CfgMux::bt_About), {true, true, true}},
      {"bt_Exit", Enabled(&Tfrm_CfgMux::bt_Exit), {true, true, true}},
  };
  return rows;
}

// Uses EXPECT, not ASSERT, so one call reports every control that differs from the column, each
// with its name and column number.
void ExpectColumn(Tfrm_CfgMux& window, Column column) {
  for (const ControlRow& row : StateTable())
    EXPECT_EQ(row.enabled(window), row.expected[column]) << row.name << " in column " << column;
}

TEST_F(MainWindowTest, StateTableAtStartAfterConnectAndAfterDisconnect) {
  OpenWindow();
  ExpectColumn(*window, kAtStart);
  EXPECT_EQ(window->lbl_Status->text(), "Disconnected");
  EXPECT_EQ(window->rdg_Mode->itemIndex(), 0);
  EXPECT_EQ(window->windowTitle(), "QR7710-4 Multiplixer 4x1 - Corvane");
  // The central widget must keep this exact fixed size.
  EXPECT_EQ(window->centralWidget()->size(), QSize(652, 463));

  ConnectToDevice();
  ExpectColumn(*window, kAfterConnect);
  EXPECT_TRUE(window->Link().IsConnected());

  // Disconnect after a loaded configuration: list and fields emptied, ghost table kept.
  MuxConfig& cfg = SharedMuxConfig();
  // The record and the widgets are filled directly, not through the editors, so that Disconnect's
  // clearing can be checked on both sides.
  AddSimpleProgram(cfg, "News");
  cfg.A.TransportStreamId = 9;
  AddGhost(cfg, 2, 300, 400);
  window->lst_Prog->addItem("News");
  for (ui::Edit* edit : {window->txt_NameProg, window->txt_NetName, window->txt_TSID, window->txt_BitRate})
    edit->setText("1");
  window->bt_Disconnect->click();
  ExpectColumn(*window, kAfterDisconnect);
  EXPECT_FALSE(window->Link().IsConnected());
  EXPECT_EQ(window->lbl_Status->text(), "Disconnected!");
  EXPECT_EQ(window->lst_Prog->count(), 0);
  for (ui::Edit* edit : {window->txt_NameProg, window->txt_NetName, window->txt_TSID, window->txt_BitRate})
    EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(cfg.A.ProgramCount, 0);
  EXPECT_EQ(cfg.A.TransportStreamId, 0);
  // The ghost table lives in part B of the record and survives Disconnect. Part A's program count
  // and transport stream id are reset.
  EXPECT_EQ(cfg.B.GhostTable.Count, 1);
}

// Typing before Connect does nothing, so the edits must not look as they do once enabled.
TEST_F(MainWindowTest, DisabledEditsLookDisabled) {
  OpenWindow();
  const auto fieldColour = [](ui::Edit* edit) {
    // Samples the middle pixel of the rendered edit, which is inside its field area.
    return edit->grab().toImage().pixelColor(edit->width() / 2, edit->height() / 2);
  };
  const std::vector<ui::Edit*> edits{window->txt_NetName, window->txt_BitRate, window->txt_TSID, window->txt_NameProg};
  std::vector<QColor> disabled;
  for (ui::Edit* edit : edits) disabled.push_back(fieldColour(edit));
  ConnectToDevice();
  // Each edit must look different after Connect than before. Its palette must also give different
  // base colours for the Disabled and Active groups.
  for (std::size_t i = 0; i < edits.size(); ++i) {
    EXPECT_NE(fieldColour(edits[i]), disabled[i]) << edits[i]->objectName().toStdString() << " field " << i;
    EXPECT_NE(edits[i]->palette().color(QPalette::Disabled, QPalette::Base),
              edits[i]->palette().color(QPalette::Active, QPalette::Base))
        << "field " << i;
  }
}

TEST_F(MainWindowTest, EveryConnectionCaptionFitsTheVisiblePartOfItsLabel) {
  OpenWindow();
  // Both rectangles are mapped into window coordinates so they can be compared. Then each of the
  // three captions' text width must fit the label's contents width.
  const QRect label(window->lbl_Status->mapTo(window.get(), QPoint(0, 0)), window->lbl_Status->size());
  const QRect portPanel(window->grp_PortSerial->mapTo(window.get(), QPoint(0, 0)), window->grp_PortSerial->size());
  EXPECT_FALSE(label.intersects(portPanel)) << "the port panel covers part of the caption";
  const QFontMetrics metrics(window->lbl_Status->font());
  for (const char* caption : {"Disconnected", "Connected!", "Disconnected!"})
    EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(caption)), window->lbl_Status->contentsRect().width())
        << caption;
}

TEST_F(MainWindowTest, ConnectToAPortThatIsNotThereShowsTheLinkMessageAndStaysDisconnected) {
  // No port file: no port chosen, and Connect says where to choose one. Then a port whose Config
  // link leads nowhere.
  OpenWindow();
  // The label shows port 0 with a space on each side when there is no port file.
  EXPECT_EQ(window->lbl_PortSerial->text(), " 0 ");
  EXPECT_EQ(window->lbl_PortSerial->toolTip(), "No port chosen: choose one in Config > Port");
  dialogs.expectMessage(Tfrm_CfgMux::kNoPortChosenMessage, ui::kMbExclamation);
  window->bt_Connect->click();
  ExpectColumn(*window, kAtStart);

  // A link named COM5 in the config folder points at a path that does not exist. mn_PortItems[4]
  // chooses port 5, because item i chooses port i+1.
  std::filesystem::create_symlink(paths.configDir / "no-such-device", paths.configDir / "COM5");
  window->mn_PortItems[4]->trigger();
  // The not-available message for COM5 must come with the stop icon and the link's own caption.
  dialogs.expectMessage(QString::fromUtf8("COM5 n\u00e3o disponivel"), ui::kMbStop, ui::kIdOk, kLinkCaption);
  window->mn_Connect->trigger();
  ExpectColumn(*window, kAtStart);
  EXPECT_EQ(window->lbl_Status->text(), "Disconnected");
}

TEST_F(MainWindowTest, LostDeviceIsReportedFromTheReaderThreadOnTheUiThread) {
  OpenWindow();
  ConnectToDevice();
  // The cable is pulled and the port has gone: the reader fails to reconnect and reports it.
  device->stop();
  dialogs.expectMessage(QString::fromUtf8("COM3 n\u00e3o disponivel"), ui::kMbStop, ui::kIdOk, kLinkCaption);
  // qWaitFor runs the event loop for up to 5 seconds, so the message posted from the reader thread
  // can be shown on the UI thread.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.allConsumed(); }, 5000));
  EXPECT_FALSE(window->Link().IsConnected());
}

// Message boxes as they come, in whatever order: a link message raised on the reader thread and
// an operation's own result may come either way round.
class AnyOrderMessages final : public ui::DialogHook {
 public:
  // The constructor installs this object as the dialog hook and keeps the one before it, and the
  // destructor puts that one back. Copying is deleted so that no previous hook is restored twice.
  AnyOrderMessages() : previous_(ui::SetDialogHook(this)) {}
  ~AnyOrderMessages() override { ui::SetDialogHook(previous_); }
  AnyOrderMessages(const AnyOrderMessages&) = delete;
  AnyOrderMessages& operator=(const AnyOrderMessages&) = delete;

  // Records every text and answers Ok. Unlike the fixture's dialogs, it checks no order and no
  // count.
  int messageBox(const QString& text, const QString&, int) override {
    texts.push_back(text);
    return ui::kIdOk;
  }
  void showMessage(const QString& text) override { texts.push_back(text); }
  // Modal dialogs are not run and return 0, and file dialogs come back cancelled.
  int showModal(QDialog&) override { return 0; }
  std::optional<QString> chooseFile(ui::FileDialogKind, const ui::FileDialogRequest&) override { return std::nullopt; }
  // Matches whole message texts only.
  bool shown(const QString& text) const { return texts.contains(text); }

  QStringList texts;

 private:
  ui::DialogHook* previous_;
};

// A pulled cable or a line that drops in the middle of a Send closes the link when the reconnect
// fails: the window shows its disconnected state as Disconnect does, keeps what it holds, and a
// new Connect works once the device is back.
TEST_F(MainWindowTest, ALinkClosedByAnErrorLeavesTheWindowDisconnected) {
  const QString portGone = QString::fromUtf8("COM3 n\u00e3o disponivel");
  struct Case {
    const char* what;
    EmulatorFault fault;
    bool send;  // the loss comes during a Send, else while the window is idle
  };
  const Case cases[] = {
      {"cable pulled while idle", EmulatorFault::None, false},
      {"line lost in the middle of a load", EmulatorFault::LinkLostMidLoad, true},
      {"line hung up after a load", EmulatorFault::HangUpAfterLoad, true},
  };
  OpenWindow();
  // One window serves every case. Each case connects with its own fault and ends with a
  // Disconnect, so the next case starts disconnected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectToDevice(c.fault);
    ConfigureTwoPrograms("5");
    // Save and Send are enabled by hand, since ConfigureTwoPrograms does not pass through an edit.
    window->bt_Save->setEnabled(true);  // as an edit leaves them
    window->bt_Send->setEnabled(true);
    // The hook is declared inside the loop, so it is installed for this case only and the
    // fixture's hook returns at the end of each iteration.
    AnyOrderMessages messages;
    if (c.send) {
      window->bt_SendClick();
      // Error 11 must be among the texts, but the lost-port message may come before it or after
      // it.
      EXPECT_TRUE(messages.shown("Error 11")) << messages.texts.join(" | ").toStdString();
    } else {
      device->stop();
    }
    // ASSERT is used because the remaining checks only mean something once the loss has been
    // reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown(portGone); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->lbl_Status->text() == "Disconnected!"; }, 2000));
    ExpectColumn(*window, kAfterDisconnect);
    EXPECT_FALSE(window->Link().IsConnected());
    // Nothing the user made is lost with the line.
    EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
    EXPECT_EQ(SharedMuxConfig().A.ProgramCount, 2);

    // A fresh Connect after the fault finds the kept record, so Save, Send, Edit, Delete and Clear
    // come on. A Disconnect and Connect after that finds them off, because a Disconnect, unlike a
    // link closed by an error, empties the record.
    StartDevice();
    window->bt_Connect->click();
    EXPECT_EQ(window->lbl_Status->text(), "Connected!");
    EXPECT_TRUE(window->bt_Save->isEnabled()) << "the kept record can be saved again";
    EXPECT_TRUE(window->bt_Send->isEnabled()) << "the kept record can be sent again";
    for (ui::PictureButton* button : {window->bt_Edit, window->bt_Delete, window->bt_Clear})
      EXPECT_TRUE(button->isEnabled()) << button->text().toStdString() << " for the kept list";
    window->bt_Disconnect->click();
    window->bt_Connect->click();
    EXPECT_FALSE(window->bt_Save->isEnabled()) << "Disconnect emptied the record";
    EXPECT_FALSE(window->bt_Send->isEnabled());
    window->bt_Disconnect->click();
  }
}

TEST_F(MainWindowTest, PortFileMarksTheMenuAndAMenuChoiceRewritesIt) {
  // A port file holding port 3 checks menu item index 2.
  ASSERT_TRUE(WritePortFile(paths.portFile, 3));
  OpenWindow();
  EXPECT_EQ(window->lbl_PortSerial->text(), " 3 ");
  EXPECT_EQ(window->ComPort(), 3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(window->mn_PortItems[i]->isChecked(), i == 2) << "item " << i + 1;

  window->mn_PortItems[6]->trigger();
  // After a menu choice the label has no trailing space, unlike the form read from the file at
  // start-up.
  EXPECT_EQ(window->lbl_PortSerial->text(), " 7");
  // The file holds the port as two bytes, low byte first.
  EXPECT_EQ(FileBytes(paths.portFile), QByteArray("\x07\x00", 2));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(window->mn_PortItems[i]->isChecked(), i == 6) << "item " << i + 1;

  // Choosing the checked item again keeps it checked.
  window->mn_PortItems[6]->trigger();
  EXPECT_TRUE(window->mn_PortItems[6]->isChecked());
  EXPECT_EQ(window->ComPort(), 7);
}

TEST_F(MainWindowTest, PortOutsideTheMenuIsShownButMarksNothingAndConnectsToNothing) {
  // Ports 12 and 10 lie past the nine menu items, and 0 means no port. Each is shown in the label,
  // and none checks an item.
  for (const int16_t port : {int16_t{12}, int16_t{10}, int16_t{0}}) {
    SCOPED_TRACE(port);
    ASSERT_TRUE(WritePortFile(paths.portFile, port));
    // The window is opened again in each iteration, so it reads the port file just written.
    OpenWindow();
    EXPECT_EQ(window->lbl_PortSerial->text(), QStringLiteral(" %1 ").arg(port));
    for (QAction* item : window->mn_PortItems) EXPECT_FALSE(item->isChecked());
    // A chosen port that fails is the link's message; 0 is no port chosen.
    if (port == 0)
      dialogs.expectMessage(Tfrm_CfgMux::kNoPortChosenMessage, ui::kMbExclamation);
    else
      dialogs.expectMessage(QString::fromUtf8("COM%1 n\u00e3o disponivel").arg(port), ui::kMbStop, ui::kIdOk,
                            kLinkCaption);
    window->bt_Connect->click();
    EXPECT_TRUE(dialogs.allConsumed());
    ExpectColumn(*window, kAtStart);
  }
}

TEST_F(MainWindowTest, ActivationRereadsThePortFile) {
  OpenWindow();
  window->mn_PortItems[1]->trigger();
  ASSERT_TRUE(WritePortFile(paths.portFile, 8));  // changed behind the window's back
  // Activating the window reads the port file again, so a change made outside the window replaces
  // the menu's choice.
  window->FormActivate();
  EXPECT_EQ(window->ComPort(), 8);
  EXPECT_EQ(window->lbl_PortSerial->text(), " 8 ");
  // A missing file sets the port to 0 and leaves the label.
  std::filesystem::remove(paths.portFile);
  window->FormActivate();
  EXPECT_EQ(window->ComPort(), 0);
  EXPECT_EQ(window->lbl_PortSerial->text(), " 8 ");
}

TEST_F(MainWindowTest, MissingConfigFolderIsCreatedSoThePortChoiceLasts) {
  // The whole config folder is removed before the window opens. Choosing item 3 (port 4) must then
  // create the folder again and write the file, which activation reads back.
  std::filesystem::remove_all(paths.configDir);
  OpenWindow();
  window->mn_PortItems[3]->trigger();
  EXPECT_EQ(FileBytes(paths.portFile), QByteArray("\x04\x00", 2));
  window->FormActivate();
  EXPECT_EQ(window->ComPort(), 4);
}

TEST_F(MainWindowTest, ExitClosesTheLinkAndEndsTheProcess) {
  OpenWindow();
  ConnectToDevice();
  window->bt_Exit->click();
  EXPECT_FALSE(window->Link().IsConnected());
  // processEnded is the fixture's record that the window asked the process to end.
  EXPECT_TRUE(processEnded);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ClockShowsTheTimeOfDay) {
  OpenWindow();
  // The clock text must be a leading space followed by two-digit hours, minutes and seconds.
  EXPECT_TRUE(QRegularExpression("^ \\d\\d:\\d\\d:\\d\\d$").match(window->lbl_Timer->text()).hasMatch())
      << window->lbl_Timer->text().toStdString();
}

TEST_F(MainWindowTest, AboutBoxOpensModallyAndOkClosesIt) {
  OpenWindow();
  dialogs.expectModal([](QDialog& dialog) {
    auto& about = dynamic_cast<Tfrm_About&>(dialog);
    // frm_About points to the open box while it is shown, and is null again once Ok has closed it.
    EXPECT_EQ(frm_About, &about);
    EXPECT_EQ(about.windowTitle(), "QR7710-4 Multiplixer 4x1 - Corvane");
    EXPECT_EQ(about.lbl_Version->text(), "Version 2.0");
    about.bt_Ok->click();
  });
  window->bt_About->click();
  EXPECT_EQ(frm_About, nullptr);
}

}  // namespace
