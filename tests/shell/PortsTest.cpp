// Config > Port > Assign device...: the devices of a fake device folder offered for a COM port, and
// the Config/COMn link the choice makes.
#include <QListWidget>

#include "FakeDevices.h"
#include "FileTestSupport.h"
#include "MainWindowFixture.h"
#include "shell/QR7714_Ports.h"
#include "ui/ListCombo.h"

namespace {

namespace fs = std::filesystem;

// Tests of the Assign device dialog, reached from the main window's Port menu. The fixture opens
// the window and points its DeviceFolder at a dev folder under the test directory, and FakeDevices
// fills that folder. Each test queues, with dialogs.expectModal or expectMessage, what the
// Tfrm_Ports form or a message must show, then triggers mn_AssignDevice. It then checks the COMn
// entries in the config directory as symlinks, and allConsumed confirms that every queued
// expectation was met.
class AssignDeviceTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    window->DeviceFolder = devRoot;
  }

  // The folder is not made here: until a FakeDevices is built over it, the dialog finds no
  // devices, as the last test needs.
  fs::path devRoot = fs::path(dir.path().toStdString()) / "dev";
  // Numbers are taken as named: ComEntry(2) is COM2, while mn_PortItems[2] chooses COM3.
  fs::path ComEntry(int port) const { return paths.configDir / ("COM" + std::to_string(port)); }
};

TEST_F(AssignDeviceTest, ThePortMenuKeepsItsNineItemsAndGainsAssignDevice) {
  const QList<QAction*> items = window->mn_Port->actions();
  // Nine port items, a separator and Assign device make 11.
  ASSERT_EQ(items.size(), 11);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(items[i], window->mn_PortItems[i]);
  EXPECT_TRUE(items[9]->isSeparator());
  EXPECT_EQ(items[10], window->mn_AssignDevice);
  EXPECT_EQ(items[10]->text(), "&Assign device...");
}

TEST_F(AssignDeviceTest, TheChosenDeviceIsMappedToTheChosenPort) {
  const FakeDevices dev(devRoot);
  window->mn_PortItems[2]->trigger();
  // COM2 points at a device the folder lacks, so the dialog must call it missing.
  fs::create_symlink(devRoot / "ttyUSB9", ComEntry(2));
  dialogs.expectModal([&](QDialog& dialog) {
    auto* form = dynamic_cast<Tfrm_Ports*>(&dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cmb_Port->currentText(), "COM3") << "the window's port first";
    EXPECT_EQ(form->lbl_Mapping->text(), "not mapped");
    QStringList lines;
    for (int i = 0; i < form->lst_Devices->count(); ++i) lines << form->lst_Devices->item(i)->text();
    const QString root = QString::fromStdString(devRoot.string());
    // By-id links come first with their targets; the test expects ttyUSB10 after ttyUSB2.
    EXPECT_EQ(lines, QStringList({QString::fromStdString(dev.ById(FakeDevices::kArduinoName).string()) + " -> " +
                                      root + "/ttyACM0",
                                  QString::fromStdString(dev.ById(FakeDevices::kFtdiName).string()) + " -> " +
                                      root + "/ttyUSB0",
                                  root + "/ttyUSB0", root + "/ttyUSB2", root + "/ttyUSB10", root + "/ttyACM0"}));
    // Index 1 is COM2, index 0 being COM1 as the Cancel test shows.
    form->cmb_Port->setItemIndex(1);
    EXPECT_EQ(form->lbl_Mapping->text(), "now " + root + "/ttyUSB9 (missing)");
    form->lst_Devices->setCurrentRow(1);
    form->bt_Ok->click();
  });
  window->mn_AssignDevice->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  // Row 1 is the FTDI by-id line, so the link names the by-id path, not ttyUSB0.
  EXPECT_EQ(fs::read_symlink(ComEntry(2)), dev.ById(FakeDevices::kFtdiName));
  EXPECT_FALSE(fs::exists(fs::symlink_status(ComEntry(3))));
  EXPECT_EQ(window->ComPort(), 3) << "the window's port choice is its own";
}

TEST_F(AssignDeviceTest, CancelChangesNothing) {
  const FakeDevices dev(devRoot);
  fs::create_symlink(devRoot / "ttyACM0", ComEntry(1));
  dialogs.expectModal([](QDialog& dialog) {
    auto* form = dynamic_cast<Tfrm_Ports*>(&dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cmb_Port->currentText(), "COM1") << "no port chosen yet";
    form->bt_Cancel->click();
  });
  window->mn_AssignDevice->trigger();
  EXPECT_EQ(fs::read_symlink(ComEntry(1)), devRoot / "ttyACM0");
}

TEST_F(AssignDeviceTest, NothingToChooseOrAnEntryThatIsNoLinkIsSaid) {
  // No FakeDevices exists yet, so the folder offers nothing.
  dialogs.expectMessage("No serial devices found.", ui::kMbExclamation);
  window->mn_AssignDevice->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  const FakeDevices dev(devRoot);
  // A plain one-byte file takes the COM4 name.
  WriteBytes(ComEntry(4), std::vector<uint8_t>{4});
  // Item 3 chooses COM4, so the dialog opens on that entry.
  window->mn_PortItems[3]->trigger();
  dialogs.expectModal([](QDialog& dialog) {
    auto* form = dynamic_cast<Tfrm_Ports*>(&dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lbl_Mapping->text(), "not a link: it cannot be changed here");
    form->bt_Ok->click();
  });
  dialogs.expectMessage(QString::fromStdString(ComEntry(4).string()) + " is not a link; it is left as it is",
                        ui::kMbExclamation);
  window->mn_AssignDevice->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(ReadBytes(ComEntry(4)), std::vector<uint8_t>{4});
}

}  // namespace
