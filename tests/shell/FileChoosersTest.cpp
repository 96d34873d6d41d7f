// The file choosers open in the folder last used for their kind of file, remembered in the user's
// settings (a folder of the test run's own), and suggest the opened or saved file's name, else
// the network name.
#include <QDir>
#include <QListWidget>

#include "MainWindowFixture.h"
#include "config/SharedRecord.h"
#include "link/Ser350.h"

namespace {

class FileChoosers : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    ConnectToDevice();
    ConfigureTwoPrograms("1");
  }

  QString Folder(const QString& name) {
    const QString folder = PathInDir(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
  }

  const ui::FileDialogRequest& LastRequest() const { return dialogs.fileRequests().back(); }
};

TEST_F(FileChoosers, SaveSuggestsTheNetworkNameThenTheSavedFileInItsFolder) {
  struct NameCase {
    const char* networkName;
    const char* suggested;
  };
  // What a file name cannot hold is replaced; an empty name suggests nothing.
  for (const NameCase& name : {NameCase{"Rede Sul", "Rede Sul.mux"}, NameCase{"TV/Radio", "TV_Radio.mux"},
                               NameCase{" .hidden", "_hidden.mux"}, NameCase{"  ", ""}}) {
    window->txt_NetName->setText(name.networkName);
    dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
    window->bt_SaveClick();
    EXPECT_EQ(LastRequest().suggestedName, name.suggested) << name.networkName;
  }

  const QString first = Folder("first") + "/saved.mux";
  dialogs.expectFileChoice(ui::FileDialogKind::Save, first);
  dialogs.expectMessage("File save successful!", ui::kMbExclamation);
  window->bt_SaveClick();
  dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
  window->bt_SaveClick();
  EXPECT_EQ(LastRequest().suggestedName, "saved.mux");
  EXPECT_EQ(LastRequest().folder, PathInDir("first"));

  // Open starts there too; JSON and transport streams keep folders of their own.
  dialogs.expectFileChoice(ui::FileDialogKind::Open, std::nullopt);
  window->bt_OpenClick();
  EXPECT_EQ(LastRequest().folder, PathInDir("first"));
  EXPECT_TRUE(LastRequest().suggestedName.isEmpty());
  const QString json = Folder("json") + "/export.json";
  dialogs.expectFileChoice(ui::FileDialogKind::Save, json);
  dialogs.expectMessage("File save successful!", ui::kMbExclamation);
  window->mn_ExportJsonClick();
  EXPECT_EQ(LastRequest().suggestedName, "saved.json");
  dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
  window->mn_ExportJsonClick();
  EXPECT_EQ(LastRequest().folder, PathInDir("json"));
  dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
  window->bt_SaveClick();
  EXPECT_EQ(LastRequest().folder, PathInDir("first"));
}

TEST_F(FileChoosers, TheFolderLastUsedLastsIntoTheNextSessionUnlessItIsGone) {
  const QString opened = Folder("kept") + "/kept.mux";
  dialogs.expectFileChoice(ui::FileDialogKind::Save, opened);
  dialogs.expectMessage("File save successful!", ui::kMbExclamation);
  window->bt_SaveClick();

  // A new window, as the next start of the program.
  window->Link().Close();
  window.reset();
  OpenWindow();
  dialogs.expectFileChoice(ui::FileDialogKind::Open, std::nullopt);
  window->bt_OpenClick();
  EXPECT_EQ(LastRequest().folder, PathInDir("kept"));

  ASSERT_TRUE(QDir(PathInDir("kept")).removeRecursively());
  dialogs.expectFileChoice(ui::FileDialogKind::Open, std::nullopt);
  window->bt_OpenClick();
  EXPECT_EQ(LastRequest().folder, QDir::homePath()) << "a folder that is gone is not offered";
}

}  // namespace
