// Export JSON... and Import JSON... of the main window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "MainWindowFixture.h"
#include "RecordDifferences.h"
#include "config/SharedRecord.h"
#include "json/ConfigurationJson.h"

namespace {

class JsonFiles : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    ConnectToDevice();
  }

  // Two programs, as the program editor's commits leave the window: Save offered.
  void ConfigureTwoSavablePrograms() {
    ConfigureTwoPrograms("42");  // the field is not left: Export takes it as Save does
    window->bt_Save->setEnabled(true);
  }

  QString Export(const QString& name) {
    const QString path = PathInDir(name);
    dialogs.expectFileChoice(ui::FileDialogKind::Save, path);
    dialogs.expectMessage("File save successful!", ui::kMbExclamation);
    window->mn_ExportJson->trigger();
    return path;
  }

  void Import(const QString& path, const std::function<void()>& messages = {}) {
    dialogs.expectFileChoice(ui::FileDialogKind::Open, path);
    if (messages) messages();
    window->mn_ImportJson->trigger();
  }
};

TEST_F(JsonFiles, ExportThenImportGivesTheConfigurationBack) {
  ConfigureTwoSavablePrograms();
  const QString path = Export("config.json");
  const QByteArray text = FileBytes(path.toStdString());
  const auto exported = std::make_unique<ConfigurationImport>(ConfigurationFromJson(text.toStdString()));
  ASSERT_TRUE(exported->Imported());
  EXPECT_EQ(exported->record.A.TransportStreamId, 42);
  EXPECT_TRUE(text.contains("\"name\": \"Two\"")) << text.toStdString();

  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes);
  window->bt_ClearClick();
  window->rdg_Mode->setItemIndex(Tfrm_CfgMux::kModePack);
  Import(path);

  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
  EXPECT_EQ(window->txt_NetName->text(), "Rede");
  EXPECT_EQ(window->txt_TSID->text(), "42");
  EXPECT_EQ(window->txt_BitRate->text(), "38001122");
  EXPECT_EQ(window->rdg_Mode->itemIndex(), Tfrm_CfgMux::kModeByte) << "the document's mode is chosen";
  EXPECT_TRUE(window->bt_Save->isEnabled());
  EXPECT_TRUE(window->bt_Send->isEnabled());
  EXPECT_EQ(Differences(exported->record, SharedMuxConfig()), "");
}

TEST_F(JsonFiles, AnInvalidFileIsRefusedInOneMessageAndChangesNothing) {
  ConfigureTwoPrograms("42");
  const QString path = PathInDir("bad.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format": "qr7710-config", "version": 1, "programs": [{"name": "News", "service_id": 5,
    "pmt_pid": 256, "pcr": {"in": 101, "out": 301}, "audio": [{"in": 102, "out": 9000}], "colour": 1}]})");
  file.close();
  const MuxConfig before = SharedMuxConfig();
  Import(path, [&] {
    dialogs.expectMessage(
        "The file cannot be imported; the configuration is unchanged.\n\n"
        "programs[0].colour: unknown key\n"
        "programs[0].audio[0].out: 9000 is not a PID (0..8191)",
        ui::kMbStop);
  });
  EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0);
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
  EXPECT_EQ(window->txt_TSID->text(), "42");

  Import(PathInDir("absent.json"), [&] { dialogs.expectMessage("Cannot open input file.", ui::kMbStop); });
  EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0);
}

TEST_F(JsonFiles, AnExportThatCannotBeWrittenSaysSo) {
  ConfigureTwoSavablePrograms();
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  dialogs.expectFileChoice(ui::FileDialogKind::Save, PathInDir("folder"));
  dialogs.expectMessage("Error at Save.", ui::kMbStop);
  window->mn_ExportJson->trigger();
  EXPECT_TRUE(QFileInfo(PathInDir("folder")).isDir());
}

// Import replaces the configuration as Open does, and Open waits for the connection.
TEST_F(JsonFiles, ImportFollowsTheConnectionAsOpenDoes) {
  EXPECT_TRUE(window->mn_ImportJson->isEnabled());
  window->bt_DisconnectClick();
  EXPECT_FALSE(window->mn_ImportJson->isEnabled());
}

// Export writes what Save would, so it is offered exactly while Save is: not for an empty list, nor
// while disconnected, where the window holds nothing it shows.
TEST_F(JsonFiles, ExportIsOfferedExactlyWhileSaveIs) {
  const auto addProgram = [this](const QString& name) {
    window->txt_NameProg->setFocus();
    TypeText(window->txt_NameProg, name + "\r");  // Enter adds the name to the list
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool offered;
  };
  const Step steps[] = {
      {"connected, nothing made", [] {}, false},
      {"a program added", [&] { addProgram("News"); }, true},
      {"the list cleared",
       [this] {
         dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes);
         window->bt_Clear->click();
       },
       false},
      {"another program added", [&] { addProgram("Sport"); }, true},
      {"disconnected", [this] { window->bt_Disconnect->click(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(window->bt_Save->isEnabled(), step.offered);
    EXPECT_EQ(window->mn_ExportJson->isEnabled(), step.offered);
  }
  // Not offered, the menu item does nothing: a file chooser would be a surprise to the script.
  window->mn_ExportJson->trigger();
}

// A rate the bit-rate field refused is not exported: Export refuses it as Send does, before a file
// is asked for.
TEST_F(JsonFiles, ExportRefusesTheRateTheFieldRefused) {
  const QString outOfRange = "Bit rate out of range. In Byte mode enter a rate from 358070 to 216000000 bit/s, please.";
  ConfigureTwoSavablePrograms();
  window->txt_BitRate->setFocus();
  window->txt_BitRate->selectAll();
  TypeText(window->txt_BitRate, "380030122");
  dialogs.expectMessage(outOfRange, ui::kMbExclamation);
  Leave();
  ASSERT_EQ(window->txt_BitRate->text(), "380030122");

  dialogs.expectMessage(outOfRange, ui::kMbExclamation);
  window->mn_ExportJson->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.json"}).isEmpty());
}

}  // namespace
