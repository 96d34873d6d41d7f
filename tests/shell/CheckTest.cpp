// Config > Check configuration, the check Send runs before anything changes, and File > Compare
// with device against the emulated device.
#include <QListWidget>
#include <cstring>
#include <memory>

#include "MainWindowFixture.h"
#include "config/SharedRecord.h"
#include "shell/QR7714_Check.h"
#include "ui/PictureButton.h"

namespace {

class CheckInWindow : public MainWindowTest {};

// Audio 1 of "Two" (input 1 PID 274) sent out on the video PID of "One" (input 1 PID 257).
const QString kClashQuestion =
    "The configuration has errors that would break the output:\n\n"
    "- PID 2305 is video and PCR of program 1 \"One\" (input 1 PID 257) and audio 1 of program 2 \"Two\" "
    "(input 1 PID 274)\n\n"
    "Send anyway?";

void PutAudioOfTwoOnTheVideoPidOfOne(MuxConfig& cfg) { cfg.A.Programs[1].Audio[0].PidOut = cfg.A.Programs[0].VideoPidOut; }

// The first click answers No, and each effect Send would have is then checked to be absent: no
// load, the PSI version still 0, the field's transport stream id 5 not copied into the record, and
// no image file. The second click answers Yes and gets the question again, then the success
// message; the load is counted, the version goes to 1 and the id 5 is taken.
TEST_F(CheckInWindow, SendWithAnErrorAsksAndSendsOnlyOnYes) {
  OpenWindow();
  ConnectToDevice();
  ConfigureTwoPrograms("5");
  MuxConfig& cfg = SharedMuxConfig();
  // Index 1 is program 2 and index 0 is program 1, so program 2's first audio goes out on program
  // 1's video PID (2305). That is the clash the question reports.
  PutAudioOfTwoOnTheVideoPidOfOne(cfg);
  window->bt_Send->setEnabled(true);

  // The question must come with Yes and No buttons and No as the default. It is answered No here.
  dialogs.expectMessage(kClashQuestion, ui::kMbYesNoDefaultNo, ui::kIdNo);
  window->bt_Send->click();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(device->completedLoads(), 0);
  EXPECT_EQ(SharedPsiVersion(), 0) << "the PAT version was counted for nothing";
  EXPECT_EQ(cfg.A.TransportStreamId, 0) << "the field was taken although nothing was sent";
  EXPECT_FALSE(std::filesystem::exists(paths.imageToSend));

  // Both messages are queued before the click because the Yes answer leads straight into the send
  // and its result message.
  dialogs.expectMessage(kClashQuestion, ui::kMbYesNoDefaultNo, ui::kIdYes);
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  window->bt_Send->click();
  EXPECT_EQ(device->completedLoads(), 1);
  EXPECT_EQ(SharedPsiVersion(), 1);
  EXPECT_EQ(cfg.A.TransportStreamId, 5);
}

// Warnings do not stop Send: it goes on as it always has, without a question.
TEST_F(CheckInWindow, WarningsAloneSendWithoutAQuestion) {
  OpenWindow();
  ConnectToDevice();
  ConfigureTwoPrograms("5");
  SetServiceName(SharedMuxConfig(), 1, "One");
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  window->bt_Send->setEnabled(true);
  window->bt_Send->click();
  EXPECT_EQ(device->completedLoads(), 1);
}

// Two programs with the same name give the warning, and program 2's service ID of 0 gives the
// error. The error is listed first even though its program comes second in the record.
TEST_F(CheckInWindow, CheckConfigurationListsErrorsFirstWithTheirIcons) {
  OpenWindow();
  MuxConfig& cfg = SharedMuxConfig();
  AddSimpleProgram(cfg, "One");
  AddSimpleProgram(cfg, "One");
  // Both the service entry and the program entry of program 2 are set to 0.
  cfg.A.Services[1].ServiceId = cfg.A.Programs[1].ServiceId = 0;
  dialogs.expectModal([](QDialog& dialog) {
    auto* form = dynamic_cast<Tfrm_Check*>(&dialog);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lbl_Heading->text(), "1 error, 1 warning.");
    ASSERT_EQ(form->lst_Lines->count(), 2);
    const QListWidgetItem* error = form->lst_Lines->item(0);
    const QListWidgetItem* warning = form->lst_Lines->item(1);
    EXPECT_EQ(error->text(), "program 2 \"One\" has service ID 0, which the PAT keeps for the NIT");
    EXPECT_EQ(error->data(Qt::UserRole).toString(), "error");
    EXPECT_EQ(warning->text(), "program 1 \"One\" and program 2 \"One\" have the same name; the editors find programs by name");
    EXPECT_EQ(warning->data(Qt::UserRole).toString(), "warning");
    EXPECT_FALSE(error->icon().isNull());
    EXPECT_FALSE(warning->icon().isNull());
    // The two icons are compared as 16-pixel images, so each kind must have its own picture and
    // not just its own text.
    EXPECT_NE(error->icon().pixmap(16).toImage(), warning->icon().pixmap(16).toImage());
    form->bt_Ok->click();
  });
  window->mn_Check->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  // Giving program 2 ID 2 and the name "Two" clears both findings. The check then ends in a plain
  // information message, not in the list dialog.
  cfg.A.Services[1].ServiceId = cfg.A.Programs[1].ServiceId = 2;
  SetServiceName(cfg, 1, "Two");
  dialogs.expectMessage("No problems found.", ui::kMbInformation);
  window->mn_Check->trigger();
}

TEST_F(CheckInWindow, CompareWithDeviceShowsTheDifferencesAndChangesNothing) {
  OpenWindow();
  EXPECT_FALSE(window->mn_Compare->isEnabled()) << "before Connect";
  ConnectToDevice();
  EXPECT_TRUE(window->mn_Compare->isEnabled());
  ConfigureTwoPrograms("5");
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  window->bt_Send->setEnabled(true);
  window->bt_Send->click();

  dialogs.expectMessage("The device holds this configuration.", ui::kMbInformation);
  window->mn_Compare->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  // One PID changed in the record, and a transport stream id typed but not yet taken: Send would
  // take it, so the comparison does too.
  MuxConfig& cfg = SharedMuxConfig();
  // 0x903 is 2307, the A side of the expected line. The device still holds 2306 from the earlier
  // Send.
  cfg.A.Programs[0].Audio[0].PidOut = 0x903;
  window->txt_TSID->setText("6");
  // The copy lives on the heap, and the memcmp below proves that the comparison left every byte of
  // the record alone. That includes the id it read from the field.
  const auto before = std::make_unique<MuxConfig>(cfg);
  dialogs.expectModal([](QDialog& dialog) {
    auto* form = dynamic_cast<Tfrm_Check*>(&dialog);
    ASSERT_NE(form, nullptr);
    // A is the window's configuration, and B is what was read from the device.
    EXPECT_EQ(form->lbl_Heading->text(), "2 differences between this configuration (A) and the device (B):");
    ASSERT_EQ(form->lst_Lines->count(), 2);
    EXPECT_EQ(form->lst_Lines->item(0)->text(), "transport stream id 6 -> 5");
    EXPECT_EQ(form->lst_Lines->item(1)->text(), "program 1 \"One\": audio 1 PID out 2307 -> 2306");
    form->bt_Ok->click();
  });
  window->mn_Compare->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(std::memcmp(before.get(), &cfg, sizeof cfg), 0) << "the record was changed";
  EXPECT_EQ(SharedPsiVersion(), 1);
  EXPECT_EQ(window->txt_TSID->text(), "6");
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two"}));

  // After Disconnect the menu item is off, so the handler is called directly to reach it with no
  // link.
  window->bt_Disconnect->click();
  EXPECT_FALSE(window->mn_Compare->isEnabled()) << "after Disconnect";
  // Reached without the link all the same (the link closed under the open menu), it says so.
  dialogs.expectMessage(QString::fromUtf8("Sem comunica\u00e7\u00e3o serial."), ui::kMbStop);
  window->mn_CompareClick();
  EXPECT_TRUE(dialogs.allConsumed());
}

}  // namespace
