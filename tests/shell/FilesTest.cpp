// Open and Save of .MUX files through the main window.
#include <QFile>
#include <QListWidget>
#include <cstring>

#include "FileTestSupport.h"
#include "MainWindowFixture.h"
#include "config/MuxFile.h"
#include "config/Pacing.h"
#include "config/SharedRecord.h"
#include "ui/Edit.h"
#include "ui/PictureButton.h"
#include "ui/RadioGroup.h"

namespace {

// Fixture whose every test starts with an open window already connected to a device, because the
// window opens nothing while disconnected (see the command-line tests below).
class MuxFiles : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    ConnectToDevice();
  }

  // Scripts the chooser to answer with a path in the test's folder and expects the success message
  // before clicking, since the click shows both at once; returns that path so the test can read
  // the file back.
  QString SaveThroughWindow(const QString& name) {
    const QString path = PathInDir(name);
    dialogs.expectFileChoice(ui::FileDialogKind::Save, path);
    dialogs.expectMessage("File save successful!", ui::kMbExclamation);
    window->bt_SaveClick();
    return path;
  }

  // Opens `path` through the chooser; `messages` scripts what Open then shows.
  void Open(const QString& path, const std::function<void()>& messages = {}) {
    dialogs.expectFileChoice(ui::FileDialogKind::Open, path);
    if (messages) messages();
    window->bt_OpenClick();
  }
};

// True only if each button is enabled; an empty list gives true.
bool ButtonsEnabled(std::initializer_list<ui::PictureButton*> buttons) {
  for (auto* b : buttons)
    if (!b->isEnabled()) return false;
  return true;
}

// Save writes exactly kMuxFileSize bytes, and Open after a Clear brings back the list, the fields,
// the buttons and the record.
TEST_F(MuxFiles, SaveThenOpenGivesTheSameRecordAndRefillsTheWindow) {
  ConfigureTwoPrograms("0042");  // the TSID field is never left: Save takes it anyway
  const QString path = SaveThroughWindow("config.mux");
  EXPECT_EQ(QFile(path).size(), static_cast<qint64>(kMuxFileSize));
  MuxConfig saved = SharedMuxConfig();
  EXPECT_EQ(saved.A.TransportStreamId, 42);
  EXPECT_EQ(saved.A.NetworkParams.BitRate, 38001122) << "the field's text is stored";

  // Answering Yes empties the list, and the bit-rate field is blanked too, so what appears after
  // Open can only come from the file.
  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes);
  window->bt_ClearClick();
  window->txt_BitRate->setText(QString());
  Open(path);

  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
  EXPECT_EQ(window->txt_NetName->text(), "Rede");
  EXPECT_EQ(window->txt_TSID->text(), "42");
  EXPECT_EQ(window->txt_BitRate->text(), "38001122");
  EXPECT_TRUE(ButtonsEnabled({window->bt_Edit, window->bt_Delete, window->bt_Clear, window->bt_Save,
                              window->bt_Send}));
  // Open copies Block A's rate into Block B and recomputes the (unchanged) pacing.
  saved.B.NetworkParamsCopy.BitRate = saved.A.NetworkParams.BitRate;
  // Comparing the raw bytes of the whole struct means Open must reproduce every byte, not just the
  // visible fields.
  EXPECT_EQ(std::memcmp(&saved, &SharedMuxConfig(), sizeof saved), 0);
}

// An empty TSID field overwrites a record value of 77 with 0, both in the shared record and in the
// file on disk.
TEST_F(MuxFiles, SaveStoresZeroForAnEmptyTransportStreamIdField) {
  ConfigureTwoPrograms("");
  SharedMuxConfig().A.TransportStreamId = 77;
  const QString path = SaveThroughWindow("empty-tsid.mux");
  EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, 0);
  MuxConfig stored{};
  // LoadMuxFile reads the file back without the window, so the stored value is checked
  // independently of what the fields show.
  ASSERT_EQ(LoadMuxFile(path.toStdString(), stored), MuxLoadResult::Loaded);
  EXPECT_EQ(stored.A.TransportStreamId, 0);
}

// The mode is switched to the second item after saving, so the pacing after Open must follow the
// current choice rather than what the file held.
TEST_F(MuxFiles, OpenRecomputesThePacingInTheModeSelectedNow) {
  ConfigureTwoPrograms("0042");
  const QString path = SaveThroughWindow("mode.mux");
  window->rdg_Mode->setItemIndex(1);
  Open(path);
  EXPECT_EQ(SharedMuxConfig().A.NetworkParams.ByteGap, 0);
  EXPECT_EQ(PacingOf(SharedMuxConfig().A.NetworkParams), ComputePacing("38001122", false));
}

// SaveMuxFile bypasses the field's length limit, so this checks that Open shows 20000 in full and
// a new Save keeps it rather than a cut-down value.
TEST_F(MuxFiles, StoredValueLongerThanItsFieldIsShownWholeAndSavedAgain) {
  ConfigureTwoPrograms("0042");
  MuxConfig stored = SharedMuxConfig();
  stored.A.TransportStreamId = 20000;  // more digits than the field lets anyone type
  const std::string path = PathInDir("tsid.mux").toStdString();
  ASSERT_TRUE(SaveMuxFile(path, stored));
  Open(QString::fromStdString(path));
  EXPECT_EQ(window->txt_TSID->text(), "20000");
  SaveThroughWindow("again.mux");
  EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, 20000);
}

// The file has no programs, only a ghost, so the list stays empty while Save and Send still come
// on; the rate shown and the pacing come from Block B's copy.
TEST_F(MuxFiles, GhostOnlyFileShowsBlockBAndEnablesSaveAndSend) {
  MuxConfig ghostsOnly{};
  std::strcpy(ghostsOnly.A.NetworkName, "Ghosts");
  AddGhost(ghostsOnly, 2, 100, 200);
  ghostsOnly.B.NetworkParamsCopy.BitRate = 27000000;
  const std::string path = PathInDir("ghosts.mux").toStdString();
  ASSERT_TRUE(SaveMuxFile(path, ghostsOnly));

  Open(QString::fromStdString(path));
  EXPECT_TRUE(ListLines().isEmpty());
  EXPECT_EQ(window->txt_NetName->text(), "Ghosts");
  EXPECT_EQ(window->txt_BitRate->text(), "27000000");
  // A.TransportStreamId is zero in this record and is shown as an empty field, not as "0".
  EXPECT_TRUE(window->txt_TSID->text().isEmpty());
  EXPECT_TRUE(window->bt_Save->isEnabled() && window->bt_Send->isEnabled());
  EXPECT_FALSE(window->bt_Edit->isEnabled() || window->bt_Delete->isEnabled() || window->bt_Clear->isEnabled());
  EXPECT_EQ(PacingOf(SharedMuxConfig().B.NetworkParamsCopy), ComputePacing("27000000", true));
}

// Send is enabled by hand first, so the loop below proves Open switches it off for an all-zero
// file.
TEST_F(MuxFiles, EmptyFileLeavesTheFieldsEmptyAndTheButtonsDisabled) {
  ConfigureTwoPrograms("0042");
  window->bt_Send->setEnabled(true);
  const std::string path = PathInDir("empty.mux").toStdString();
  ASSERT_TRUE(SaveMuxFile(path, MuxConfig{}));
  Open(QString::fromStdString(path));
  for (ui::Edit* edit : {window->txt_NetName, window->txt_BitRate, window->txt_TSID})
    EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(ListLines().isEmpty());
  for (auto* b : {window->bt_Edit, window->bt_Delete, window->bt_Clear, window->bt_Save, window->bt_Send})
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(MuxFiles, BadFileIsRefusedAndTheWindowShowsTheRecordAsItWas) {
  ConfigureTwoPrograms("0042");
  const MuxConfig before = SharedMuxConfig();
  struct BadFile {
    const char* name;
    QByteArray bytes;
  };
  // Right size but with a program count of 101 written at Block A's ProgramCount offset, so only
  // the content check can refuse it.
  QByteArray wrongCount(static_cast<int>(kMuxFileSize), '\0');
  wrongCount[offsetof(MuxBlockA, ProgramCount)] = static_cast<char>(101);
  // Three refusals: too short, a bad count, and one byte too long; after each the record, list and
  // name must be exactly as before.
  for (const BadFile& bad : {BadFile{"short.mux", QByteArray(100, 'x')}, BadFile{"count.mux", wrongCount},
                             BadFile{"long.mux", QByteArray(static_cast<int>(kMuxFileSize) + 1, '\0')}}) {
    QFile file(PathInDir(bad.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bad.bytes);
    file.close();
    Open(file.fileName(), [this] { dialogs.expectSimpleMessage("File corrupted!"); });
    EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0) << bad.name;
    EXPECT_EQ(ListLines(), (QStringList{"One", "Two"})) << bad.name;
    EXPECT_EQ(window->txt_NetName->text(), "Rede");
  }
}

// No ConfigureTwoPrograms here, so the list starts empty and must stay empty after the error.
TEST_F(MuxFiles, MissingFileCannotBeOpened) {
  Open(PathInDir("absent.mux"), [this] { dialogs.expectMessage("Cannot open input file.", ui::kMbStop); });
  EXPECT_TRUE(ListLines().isEmpty());
}

// A cancelled Save leaves the record's TSID at 0: the typed "0042" is only taken into the record
// by a Save that gets a file.
TEST_F(MuxFiles, CancelledChoosersDoNothing) {
  ConfigureTwoPrograms("0042");
  dialogs.expectFileChoice(ui::FileDialogKind::Open, std::nullopt);
  window->bt_OpenClick();
  dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
  window->bt_SaveClick();
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
  EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, 0);
}

TEST_F(MuxFiles, FailedSaveReportsAnErrorAndKeepsTheOldFileAndTheRecord) {
  ConfigureTwoPrograms("0042");
  const QString path = SaveThroughWindow("keep.mux");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  const QByteArray oldBytes = old.readAll();
  old.close();

  // The record and TSID field are changed so a Save that went through would produce different
  // bytes, making the byte comparison below meaningful.
  SharedMuxConfig().A.ProgramCount = 1;
  window->txt_TSID->setText("77");
  const MuxConfig before = SharedMuxConfig();
  {
    // The limit lasts only to the end of this block, so the reads after it run without it.
    const FullDiskAfter limit(4096);  // the write fails part-way
    dialogs.expectFileChoice(ui::FileDialogKind::Save, path);
    dialogs.expectMessage("Error at Save.", ui::kMbStop);
    window->bt_SaveClick();
  }
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), oldBytes);
  EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0);

  // A path in a folder that does not exist gives the same error message as the full disk.
  dialogs.expectFileChoice(ui::FileDialogKind::Save, PathInDir("no-such-folder/x.mux"));
  dialogs.expectMessage("Error at Save.", ui::kMbStop);
  window->bt_SaveClick();
}

// Save, Export JSON and Export tables refuse a file the window works with, named directly or through
// a link: they say so and write nothing, so the file and the record stay as they were.
TEST_F(MuxFiles, EveryWriteRefusesAFileTheWindowWorksWith) {
  ConfigureTwoPrograms("42");
  window->bt_Save->setEnabled(true);  // as the program editor's commits leave it
  // The image gets 188 bytes so that the non-empty check below holds and any overwrite would show.
  WriteBytes(paths.imageToSend, std::vector<uint8_t>(188, 0x47));
  const QString portLink = PathInDir("port-link");
  // The chooser is given the link, not the port file, so the refusal has to follow the link; the
  // message names the chosen path.
  std::filesystem::create_symlink(paths.portFile, portLink.toStdString());
  struct Target {
    QString chosen;
    std::filesystem::path file;
    const char* what;
  };
  const Target targets[] = {
      {portLink, paths.portFile, "the port file"},
      {QString::fromStdString(paths.imageToSend.string()), paths.imageToSend, "the image Send loads into the device"},
  };
  struct Write {
    const char* what;
    std::function<void()> start;
  };
  const Write writes[] = {
      {"Save", [this] { window->bt_Save->click(); }},
      {"Export JSON", [this] { window->mn_ExportJson->trigger(); }},
      {"Export tables as TS", [this] { window->mn_ExportTables->trigger(); }},
  };
  const MuxConfig before = SharedMuxConfig();
  for (const Target& target : targets) {
    const QByteArray kept = FileBytes(target.file);
    ASSERT_FALSE(kept.isEmpty());
    for (const Write& write : writes) {
      SCOPED_TRACE(std::string(write.what) + " over " + target.what);
      dialogs.expectFileChoice(ui::FileDialogKind::Save, target.chosen);
      dialogs.expectMessage(target.chosen + " is " + target.what + ": choose another file, please. Nothing was written.",
                            ui::kMbExclamation);
      write.start();
      // Everything scripted was used: the refusal was shown and no further dialog was awaited.
      EXPECT_TRUE(dialogs.allConsumed());
      EXPECT_EQ(FileBytes(target.file), kept);
      EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0);
    }
  }
  // The link itself survives, so no write replaced it with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(portLink.toStdString()));
}


// The file named on the window's command line waits for the first Connect, as Open does.
class FileFromCommandLine : public MainWindowTest {};

// The file is written before the window exists; OpenAtFirstConnect only remembers it, and it is
// opened by ConnectToDevice.
TEST_F(FileFromCommandLine, OpensAtTheFirstConnectOnly) {
  MuxConfig stored{};
  std::strcpy(stored.A.NetworkName, "Rede");
  AddSimpleProgram(stored, "News");
  const QString path = PathInDir("news.MUX");
  ASSERT_TRUE(SaveMuxFile(path.toStdString(), stored));
  OpenWindow();
  window->OpenAtFirstConnect(path);
  EXPECT_TRUE(ListLines().isEmpty()) << "nothing opens while disconnected";

  ConnectToDevice();
  EXPECT_EQ(ListLines(), QStringList{"News"});
  EXPECT_EQ(window->txt_NetName->text(), "Rede");
  EXPECT_TRUE(window->bt_Save->isEnabled() && window->bt_Send->isEnabled());

  // After Disconnect the list is empty and a second Connect leaves it empty: the remembered file
  // is used once only.
  window->bt_DisconnectClick();
  window->bt_Connect->click();
  EXPECT_TRUE(ListLines().isEmpty()) << "a later Connect opens nothing";
}

TEST_F(FileFromCommandLine, MissingFileSaysSoAtConnectAsOpenDoes) {
  OpenWindow();
  window->OpenAtFirstConnect(PathInDir("gone.MUX"));
  // The message is scripted before connecting because it appears during ConnectToDevice, not at
  // OpenAtFirstConnect.
  dialogs.expectMessage("Cannot open input file.", ui::kMbStop);
  ConnectToDevice();
  EXPECT_TRUE(ListLines().isEmpty());
}

}  // namespace
