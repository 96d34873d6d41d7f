// The application driven with keys alone, as an operator at a keyboard without a mouse drives it,
// against the device emulator behind Config/COM1: no pointer event reaches any window. Menus open
// with Alt and their letters, commands run with their keys, and Tab moves between the controls.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <array>
#include <cstring>

#include "MainWindowFixture.h"
#include "UserInput.h"
#include "config/MuxFile.h"
#include "config/SharedRecord.h"
#include "editors/QR7714_Ghost.h"
#include "editors/QR7714_Prog.h"
#include "ui/Edit.h"
#include "ui/ListCombo.h"

namespace {

using ui::testing::PressKey;
using ui::testing::TabTo;
using ui::testing::TypeHere;

constexpr int kKeyboardUserPort = 1;

// Counts the pointer events that reach any object while it exists.
class PointerEvents : public QObject {
 public:
  PointerEvents() { qApp->installEventFilter(this); }
  ~PointerEvents() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        ++count;
        break;
      default:
        break;
    }
    return false;
  }
};

class KeyboardSession : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    StartDevice(EmulatorFault::None, kKeyboardUserPort);
  }

  // A dialog that opens takes the keys (no click into it).
  static void ExpectActive(QDialog& dialog) {
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }))
        << dialog.metaObject()->className() << " took no keys";
  }

  // The main window takes the keys again once a dialog has closed.
  void ExpectWindowActive() const {
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); })) << "the main window took no keys";
  }

  // Tabs to `control` and presses Space on it.
  static void Press(const QWidget* control) {
    ASSERT_TRUE(TabTo(control)) << "Tab never reaches " << control->objectName().toStdString();
    PressKey(Qt::Key_Space);
  }

  // Tabs to a field and types into it.
  static void TypeAt(const QWidget* field, const QString& text) {
    ASSERT_TRUE(TabTo(field)) << "Tab never reaches " << field->objectName().toStdString();
    TypeHere(text);
  }

  // The .MUX file the operator opens: one program, one ghost entry, a rate and a network name.
  QString WriteSessionFile() {
    MuxConfig cfg{};
    SetNetworkName(cfg, "Rede");
    AddSimpleProgram(cfg, "News");
    AddGhost(cfg, 2, 500, 1500);
    cfg.A.NetworkParams.BitRate = 38000000;
    cfg.A.TransportStreamId = 7;
    const QString folder = PathInDir("configs");
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/session.mux";
    EXPECT_TRUE(SaveMuxFile(path.toStdString(), cfg));
    return path;
  }

  std::vector<std::array<int16_t, 3>> GhostEntries() const {
    const GhostPidTable& ghosts = SharedMuxConfig().B.GhostTable;
    std::vector<std::array<int16_t, 3>> entries;
    for (int i = 0; i < ghosts.Count; ++i) entries.push_back({ghosts.Input[i], ghosts.PidIn[i], ghosts.PidOut[i]});
    return entries;
  }
};

TEST_F(KeyboardSession, ConnectOpenEditGhostCheckSendSaveGetAndExitWithKeysAlone) {
  const QString sessionFile = WriteSessionFile();
  const PointerEvents pointer;

  // Config > Port > 1, then File > Connect.
  PressKey(Qt::Key_C, Qt::AltModifier);
  PressKey(Qt::Key_P);
  PressKey(Qt::Key_1);
  ASSERT_EQ(window->ComPort(), kKeyboardUserPort);
  PressKey(Qt::Key_F, Qt::AltModifier);
  PressKey(Qt::Key_C);
  ASSERT_EQ(window->lbl_Status->text(), "Connected!");

  // Ctrl+O opens the file.
  dialogs.expectFileChoice(ui::FileDialogKind::Open, sessionFile);
  PressKey(Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(dialogs.allConsumed()) << "Ctrl+O opened no chooser";
  ASSERT_EQ(ListLines(), QStringList{"News"});
  EXPECT_EQ(window->txt_NetName->text(), "Rede");
  EXPECT_EQ(window->txt_BitRate->text(), "38001122");
  EXPECT_EQ(SharedMuxConfig().A.ProgramCount, 1);

  // A name typed and added with Return; Return on its line in the list opens the editor.
  TypeAt(window->txt_NameProg, "Sport");
  PressKey(Qt::Key_Return);
  ASSERT_EQ(ListLines(), (QStringList{"News", "Sport"}));
  dialogs.expectModal([&](QDialog& dialog) {
    ExpectActive(dialog);
    auto& editor = dynamic_cast<Tfrm_CfgProg&>(dialog);
    ASSERT_TRUE(TabTo(editor.cb_NameProg));
    PressKey(Qt::Key_Down);  // the second name, Sport
    ASSERT_EQ(editor.cb_NameProg->currentText(), "Sport");
    TypeAt(editor.txt_ServiceID, "201");
    TypeAt(editor.txt_PidPmt, "600");
    for (const StreamPidFields* stream : {&editor.pcr, &editor.video}) {
      TypeAt(stream->in, "310");
      TypeAt(stream->out, "1310");
    }
    TypeAt(editor.audio[0].in, "311");
    TypeAt(editor.audio[0].out, "1311");
    Press(editor.bt_Ok);
    EXPECT_EQ(editor.lst_Progs->rowCount(), 2);
    Press(editor.bt_Exit);
  });
  ASSERT_TRUE(TabTo(window->lst_Prog));
  PressKey(Qt::Key_Down);
  PressKey(Qt::Key_Down);
  ASSERT_EQ(window->lst_Prog->currentRow(), 1);
  PressKey(Qt::Key_Return);
  ASSERT_TRUE(dialogs.allConsumed()) << "Return on the line opened no editor";
  ExpectWindowActive();
  const MuxConfig& cfg = SharedMuxConfig();
  ASSERT_EQ(cfg.A.ProgramCount, 2);
  EXPECT_STREQ(cfg.A.Services[1].ServiceName, "Sport");
  EXPECT_EQ(cfg.A.Programs[1].ServiceId, 201);
  EXPECT_EQ(cfg.A.Programs[1].PcrPidOut, 1310);
  EXPECT_EQ(cfg.A.Programs[1].Audio[0].PidOut, 1311);

  // Programs > Ghost: In and Out typed, Return adds, Exit stores.
  dialogs.expectModal([&](QDialog& dialog) {
    ExpectActive(dialog);
    auto& editor = dynamic_cast<Tfrm_CfgGhost&>(dialog);
    TypeAt(editor.txt_PidInGhost, "700");
    TypeAt(editor.txt_PidOutGhost, "1700");
    PressKey(Qt::Key_Return);
    EXPECT_EQ(editor.lst_Ghost->rowCount(), 2);
    Press(editor.bt_Exit);
  });
  PressKey(Qt::Key_P, Qt::AltModifier);
  PressKey(Qt::Key_G);
  ASSERT_TRUE(dialogs.allConsumed()) << "Programs > Ghost opened no editor";
  ExpectWindowActive();
  const std::vector<std::array<int16_t, 3>> ghosts{{2, 500, 1500}, {1, 700, 1700}};
  ASSERT_EQ(GhostEntries(), ghosts);

  // Config > Check configuration finds nothing to report.
  dialogs.expectMessage("No problems found.", ui::kMbInformation);
  PressKey(Qt::Key_C, Qt::AltModifier);
  PressKey(Qt::Key_C);
  ASSERT_TRUE(dialogs.allConsumed()) << "Config > Check showed nothing";

  // F6 sends.
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  PressKey(Qt::Key_F6);
  ASSERT_TRUE(dialogs.allConsumed()) << "F6 did not send";
  ExpectWindowActive();  // after the progress window
  EXPECT_EQ(device->completedLoads(), 1);
  const MuxConfig sent = SharedMuxConfig();

  // Ctrl+S saves, suggesting the opened file in its folder.
  const QString savedFile = PathInDir("configs/saved.mux");
  dialogs.expectFileChoice(ui::FileDialogKind::Save, savedFile);
  dialogs.expectMessage("File save successful!", ui::kMbExclamation);
  PressKey(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(dialogs.allConsumed()) << "Ctrl+S did not save";
  const ui::FileDialogRequest& saveRequest = dialogs.fileRequests().back();
  EXPECT_EQ(saveRequest.suggestedName, "session.mux");
  EXPECT_EQ(saveRequest.folder, PathInDir("configs"));
  MuxConfig saved{};
  ASSERT_EQ(LoadMuxFile(savedFile.toStdString(), saved), MuxLoadResult::Loaded);
  EXPECT_EQ(saved.A.ProgramCount, 2);
  EXPECT_EQ(saved.B.GhostTable.Count, 2);

  // F5 reads the device's configuration back.
  PressKey(Qt::Key_F5);
  ExpectWindowActive();
  EXPECT_EQ(ListLines(), (QStringList{"News", "Sport"}));
  EXPECT_EQ(std::memcmp(&sent.A.Programs[1], &SharedMuxConfig().A.Programs[1], sizeof(ProgramEntry)), 0);
  EXPECT_EQ(GhostEntries().size(), ghosts.size());

  // Ctrl+Q exits.
  PressKey(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(processEnded);
  EXPECT_EQ(pointer.count, 0) << "a pointer event was sent";
}

}  // namespace
