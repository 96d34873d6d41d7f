// Send and Get against the emulated device. Every transfer costs over a second, so the cases are
// few and each checks several things.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "MainWindowFixture.h"
#include "config/Pacing.h"
#include "config/SharedRecord.h"
#include "image/ImageWriter.h"
#include "link/DeviceCommands.h"
#include "link/Ser350.h"
#include "ui/BusyDialog.h"
#include "ui/Edit.h"
#include "ui/PictureButton.h"
#include "ui/RadioGroup.h"

namespace {

// The link's not-connected message. Send shows it when it runs with no link.
const QString kNotConnected = QString::fromUtf8("Sem comunica\u00e7\u00e3o serial.");

class DeviceTransfer : public MainWindowTest {};

TEST_F(DeviceTransfer, SendLoadsTheDeviceAndGetReadsTheConfigurationBack) {
  OpenWindow();
  ConnectToDevice();
  ConfigureTwoPrograms("5");
  // Clear is enabled and the name field focused, so that any input taken during the transfer would
  // show in the field or list checked below.
  window->bt_Clear->setEnabled(true);
  window->txt_NameProg->setFocus();

  ProgressWatch watch;
  // The returned timer records progress values into watch while the transfer's busy dialog is up.
  // It is deleted afterwards so sampling stops.
  QTimer* watcher = WatchProgress(*window, watch);
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  window->bt_Send->setEnabled(true);
  window->bt_Send->click();
  delete watcher;

  const MuxConfig& cfg = SharedMuxConfig();
  EXPECT_EQ(SharedPsiVersion(), 1);
  EXPECT_EQ(cfg.A.TransportStreamId, 5);
  EXPECT_EQ(cfg.A.NetworkParams.BitRate, 38001122);
  EXPECT_EQ(device->completedLoads(), 1);
  const QByteArray sent = FileBytes(paths.imageToSend);
  const std::vector<uint8_t> stored = device->storedImage();
  // The image file written for sending must match, byte for byte, what the emulator stored.
  EXPECT_EQ(sent, QByteArray(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size())));
  // The window repainted and ran timers during the transfer but took no input.
  EXPECT_TRUE(watch.sawBusyModal);
  EXPECT_GE(watch.values.size(), 3u) << "the progress advanced";
  EXPECT_TRUE(window->txt_NameProg->text().isEmpty());
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"})) << "the click on Clear was not taken";

  // Empty the window and the record's programs, then read the device back.
  SharedMuxConfig().A.ProgramCount = 0;
  window->lst_Prog->clear();
  window->rdg_Mode->setItemIndex(1);
  for (ui::Edit* edit : {window->txt_NetName, window->txt_BitRate, window->txt_TSID}) edit->setText(QString());
  SharedPsiVersion() = 9;
  window->bt_Get->click();

  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
  EXPECT_EQ(window->txt_NetName->text(), "Rede");
  EXPECT_EQ(window->txt_BitRate->text(), "38001122");
  EXPECT_EQ(window->rdg_Mode->itemIndex(), 0);
  EXPECT_EQ(window->txt_TSID->text(), "5");
  EXPECT_EQ(SharedPsiVersion(), 1);
  EXPECT_EQ(cfg.A.ProgramCount, 2);
  EXPECT_EQ(cfg.B.GhostTable.Count, 1);
  for (auto* b : {window->bt_Edit, window->bt_Delete, window->bt_Clear, window->bt_Save, window->bt_Send})
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(DeviceTransfer, SendStoresZeroForAnEmptyTransportStreamIdField) {
  OpenWindow();
  ConnectToDevice();
  // An empty transport stream id field must overwrite the record's 77 with 0.
  ConfigureTwoPrograms("");
  SharedMuxConfig().A.TransportStreamId = 77;
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  window->bt_SendClick();
  EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, 0);
  EXPECT_EQ(device->completedLoads(), 1);
}

TEST_F(DeviceTransfer, SendWithoutTheLinkChangesNothing) {
  OpenWindow();
  MuxConfig& cfg = SharedMuxConfig();
  AddSimpleProgram(cfg, "One");
  window->txt_TSID->setText("5");
  const MuxConfig before = cfg;
  dialogs.expectMessage(kNotConnected, ui::kMbStop);
  window->bt_SendClick();
  EXPECT_EQ(SharedPsiVersion(), 0);
  EXPECT_EQ(std::memcmp(&before, &cfg, sizeof before), 0);
}

TEST_F(DeviceTransfer, SendRefusesWhatTheImageCannotCarryBeforeAnythingChanges) {
  OpenWindow();
  ConnectToDevice();
  MuxConfig& cfg = SharedMuxConfig();
  window->txt_TSID->setText("5");
  // Takes a snapshot, expects the warning, sends, and requires the record to be byte-identical
  // afterwards.
  const auto refuse = [&](const char* message) {
    const MuxConfig before = cfg;
    dialogs.expectMessage(message, ui::kMbExclamation);
    window->bt_SendClick();
    EXPECT_EQ(std::memcmp(&before, &cfg, sizeof before), 0) << message;
  };
  refuse("Nothing to send: add programs or ghost PIDs first.");
  // Adds one ghost more than kMaxPidsPerInput on input 1, each with PID out pid + 1000. That gives
  // the 45 entries the message names against the 44 held per input.
  for (int16_t pid = 0; pid < kMaxPidsPerInput + 1; ++pid) AddGhost(cfg, 1, pid, static_cast<int16_t>(pid + 1000));
  refuse("Input 1 needs 45 PID entries; the device holds 44 per input.");
  // The ghost count is reset, so the next case holds only the two ghosts added after it.
  cfg.B.GhostTable.Count = 0;
  AddGhost(cfg, 2, 100, 200);
  AddGhost(cfg, 3, 101, kNoPid);  // from a file written elsewhere: the input map's end marker
  // Ghost entries are numbered from 1, so entry 2 is the input-3 ghost whose PID out is kNoPid.
  refuse("Ghost PID entry 2 (input 3) has PID OUT 8191: a PID must be from 0 to 8190.");
  EXPECT_EQ(SharedPsiVersion(), 0);
  EXPECT_EQ(device->completedLoads(), 0);
}

TEST_F(DeviceTransfer, SendWithARefusedRateSendsNothing) {
  OpenWindow();
  ConnectToDevice();
  AddSimpleProgram(SharedMuxConfig(), "One");
  // A valid rate is typed and left first, so each refusal below follows an accepted value.
  TypeAndLeave(window->txt_BitRate, "38000000");
  // An empty or zero rate has no pacing: it is refused as any rate outside the range.
  for (const char* typed : {"999999999", "", "0", ".5"}) {
    window->txt_BitRate->setText(typed);
    const MuxConfig before = SharedMuxConfig();
    dialogs.expectMessage("Bit rate out of range. In Byte mode enter a rate from 358070 to 216000000 bit/s, please.",
                          ui::kMbExclamation);
    window->bt_SendClick();
    EXPECT_TRUE(dialogs.allConsumed()) << "rate \"" << typed << "\"";
    EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0) << "rate \"" << typed << "\"";
    EXPECT_EQ(SharedPsiVersion(), 0);
    EXPECT_EQ(device->completedLoads(), 0);
  }
}

// With CorruptPlayback the verification fails with Error 10. The PSI version, set to 31
// beforehand, ends at 0, while the id 5 stays taken.
TEST_F(DeviceTransfer, FailedVerificationShowsItsCodeAndKeepsTheNewValues) {
  OpenWindow();
  ConnectToDevice(EmulatorFault::CorruptPlayback);
  ConfigureTwoPrograms("5");
  SharedPsiVersion() = 31;
  dialogs.expectMessage("Error 10", ui::kMbStop);
  window->bt_SendClick();
  EXPECT_EQ(SharedPsiVersion(), 0);
  EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, 5);
}

TEST_F(DeviceTransfer, SilentDeviceHasAnEmptyMemory) {
  OpenWindow();
  ConnectToDevice(EmulatorFault::Silent);
  ConfigureTwoPrograms("5");
  // A Get from a silent device must leave both the record and the list as they were.
  const MuxConfig before = SharedMuxConfig();
  dialogs.expectMessage("Mux memory is empty!", ui::kMbExclamation);
  window->bt_GetClick();
  EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0);
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));
}

// A device that already holds an image (no load needed): Get alone.
class StoredImage : public DeviceTransfer {
 protected:
  // Joins the packets that BuildImagePackets makes for held into one image and lets damage edit
  // it. It then starts an unpaced emulator that already holds that image on kDevicePort's link,
  // picks that port's menu item (port minus 1) and connects.
  void StartHolding(const MuxConfig& held, const std::function<void(std::vector<uint8_t>&)>& damage = {}) {
    std::vector<uint8_t> image;
    for (const DevicePacket& packet : BuildImagePackets(held, 4)) image.insert(image.end(), packet.begin(), packet.end());
    if (damage) damage(image);
    EmulatorOptions options;
    options.paced = false;
    options.storedImage = image;
    options.linkPath = paths.configDir / ("COM" + std::to_string(kDevicePort));
    device = std::make_unique<DeviceEmulator>(options);
    // start() returns an empty optional when the emulator started.
    ASSERT_FALSE(device->start().has_value());
    window->mn_PortItems[kDevicePort - 1]->trigger();
    window->bt_Connect->click();
    ASSERT_TRUE(window->Link().IsConnected());
  }
};

TEST_F(StoredImage, GhostOnlyDeviceEmptiesTheProgramList) {
  OpenWindow();
  MuxConfig held{};
  AddGhost(held, 4, 700, 800);
  held.B.NetworkParamsCopy.ByteGap = 0;
  // The held rate is stored as pacing computed for 27000000 with false as the second argument. Get
  // shows that rate and mode 1.
  StorePacing(held.B.NetworkParamsCopy, ComputePacing("27000000", false));
  StartHolding(held);
  ConfigureTwoPrograms("5");
  window->bt_GetClick();
  // A held image with only a ghost entry replaces the two configured programs with none, and keeps
  // Save and Send on.
  EXPECT_TRUE(ListLines().isEmpty());
  EXPECT_EQ(SharedMuxConfig().A.ProgramCount, 0);
  EXPECT_EQ(SharedMuxConfig().B.GhostTable.Count, 1);
  EXPECT_EQ(window->txt_BitRate->text(), "27000000");
  EXPECT_EQ(window->rdg_Mode->itemIndex(), 1);
  EXPECT_FALSE(window->bt_Edit->isEnabled());
  EXPECT_TRUE(window->bt_Save->isEnabled() && window->bt_Send->isEnabled());
}

TEST_F(StoredImage, EachBadMapPacketIsReportedOnce) {
  OpenWindow();
  MuxConfig held{};
  AddSimpleProgram(held, "Held");
  StartHolding(held, [](std::vector<uint8_t>& image) {
    // Byte 1 of the packets at index 1 and 3 is overwritten, each at offset kPacketSize * input +
    // 1. That makes two bad packets, so two messages.
    for (int input : {1, 3}) image[kPacketSize * input + 1] = 0x07;  // not a map packet any more
  });
  dialogs.expectMessage("Error in file.", ui::kMbStop).expectMessage("Error in file.", ui::kMbStop);
  window->bt_GetClick();
  // The program list still comes back despite the two bad packets.
  EXPECT_EQ(ListLines(), QStringList{"Held"});
}

}  // namespace
