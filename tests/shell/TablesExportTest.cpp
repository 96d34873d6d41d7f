// File > Export tables as TS...: the tables the next Send would load, written for an analyser.
#include <QDir>
#include <memory>

#include "MainWindowFixture.h"
#include "config/SharedRecord.h"
#include "image/TableStream.h"

namespace {

class TablesExport : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
  }
  static QByteArray StreamOf(const MuxConfig& cfg, int psiVersion) {
    const std::vector<DevicePacket> stream = BuildTableStream(cfg, psiVersion, kDefaultTableRepeats);
    return {reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size() * kPacketSize)};
  }
};

// The stream carries the configuration as Send would take it (the transport stream id field not
// yet left, the PAT version the next Send would count to) and changes neither.
TEST_F(TablesExport, WritesTheTablesTheNextSendWouldLoadAndChangesNothing) {
  ConfigureTwoPrograms("42");
  SharedPsiVersion() = 4;
  const MuxConfig before = SharedMuxConfig();
  const QString path = PathInDir("tables.ts");
  dialogs.expectFileChoice(ui::FileDialogKind::Save, path);
  dialogs.expectMessage("Tables exported.", ui::kMbInformation);
  window->mn_ExportTables->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  auto expected = std::make_unique<MuxConfig>(before);
  expected->A.TransportStreamId = 42;
  EXPECT_TRUE(FileBytes(path.toStdString()) == StreamOf(*expected, 5)) << "not the stream of TSID 42, version 5";
  EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0) << "the record changed";
  EXPECT_EQ(SharedPsiVersion(), 4);
}

// What Send refuses, and a configuration without tables, are refused before a file is asked for; a
// cancelled chooser and a file that cannot be written leave nothing behind.
TEST_F(TablesExport, RefusesOrWritesNothing) {
  dialogs.expectMessage("Nothing to send: add programs or ghost PIDs first.", ui::kMbExclamation);
  window->mn_ExportTables->trigger();  // the empty window

  AddGhost(SharedMuxConfig(), 2, 500, 600);
  dialogs.expectMessage(QString::fromUtf8(kNoTablesToExport.data(), kNoTablesToExport.size()), ui::kMbExclamation);
  window->mn_ExportTables->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  ConfigureTwoPrograms("1");
  dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
  window->mn_ExportTables->trigger();
  ASSERT_TRUE(QDir().mkdir(PathInDir("folder")));
  dialogs.expectFileChoice(ui::FileDialogKind::Save, PathInDir("folder"));
  dialogs.expectMessage("The transport stream file cannot be written (Is a directory).", ui::kMbStop);
  window->mn_ExportTables->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "a file was left behind";
}

}  // namespace
