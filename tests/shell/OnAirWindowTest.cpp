// Config > On-air check...: the source chosen (a capture or a network stream) and remembered, the
// fields refused by name, the check under its progress window with Cancel, and what it found in
// the check's list: the configuration as Send would take it, its preview clean, a damaged one named.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "CaptureBuilders.h"
#include "MainWindowFixture.h"
#include "config/Pacing.h"
#include "config/SharedRecord.h"
#include "image/PsiSection.h"
#include "preview/PreviewMux.h"
#include "shell/QR7714_Check.h"
#include "shell/QR7714_OnAir.h"
#include "ts/TsFields.h"
#include "ts/UdpPacketSource.h"
#include "ui/CancellableProgress.h"
#include "ui/Edit.h"

namespace {

using Packets = std::vector<DevicePacket>;

constexpr int64_t kTypedRate = 4'000'000;  // typed in the window, not left: the check takes it as Send would
constexpr int kInputPackets = 4000;        // six seconds of each input at kCaptureRate
constexpr uint32_t kLoopbackAddress = 0x7F000001;

// The lines of the check's list, and each one's severity ("error", "warning", "" for a plain line).
struct ListedLine {
  QString text;
  QString severity;
};
std::vector<ListedLine> Lines(const Tfrm_Check& form) {
  std::vector<ListedLine> lines;
  for (int i = 0; i < form.lst_Lines->count(); ++i)
    lines.push_back({form.lst_Lines->item(i)->text(), form.lst_Lines->item(i)->data(Qt::UserRole).toString()});
  return lines;
}

enum class Field { File, Address, Duration };
QWidget* FieldOf(const Tfrm_OnAir& form, Field field) {
  switch (field) {
    case Field::File:
      return form.txt_File;
    case Field::Address:
      return form.txt_Address;
    case Field::Duration:
      return form.txt_Duration;
  }
  return nullptr;
}

// Counts the progress windows that come up.
class ProgressWindows : public QObject {
 public:
  explicit ProgressWindows(std::function<void(ui::CancellableProgress&)> shown = {}) : shown_(std::move(shown)) {
    qApp->installEventFilter(this);
  }
  ~ProgressWindows() override { qApp->removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* progress = qobject_cast<ui::CancellableProgress*>(object);
    if (event->type() != QEvent::Show || progress == nullptr) return false;
    ++count_;
    if (shown_) shown_(*progress);
    return false;
  }

 private:
  std::function<void(ui::CancellableProgress&)> shown_;
  int count_ = 0;
};

class OnAirWindow : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OnAirSourceThisSession() = OnAirSource{};
    OpenWindow();
    // Programs "One" (0x101 PCR and video, 0x102 audio -> 0x901, 0x902) and "Two" (0x111, 0x112 ->
    // 0x911, 0x912) on input 1, a ghost 500 -> 600 on input 2; the record's rate 38000000 and TSID 0.
    ConfigureTwoPrograms("9");
    for (int program = 0; program < 2; ++program) SharedMuxConfig().A.Programs[program].PcrAdjust = 1;
    window->txt_BitRate->setText(QString::number(kTypedRate));
    output = PathInDir("out.ts");
    WriteCapture(output.toStdString(), PreviewOutput());
  }

  // The preview's output of the window's configuration as Send would take it: the TSID and the
  // rate of the fields.
  Packets PreviewOutput() const {
    auto cfg = std::make_unique<MuxConfig>(SharedMuxConfig());
    cfg->A.TransportStreamId = 9;
    SetPacing(*cfg, PacingForBitRate(kTypedRate, true));
    const std::filesystem::path folder = dir.path().toStdString();
    WriteCapture(folder / "in1.ts", Capture(kInputPackets, 0x101, {{0x102, 5}, {0x111, 4}, {0x112, 6}}));
    // The ghost's input is timed by PCRs on a PID the configuration leaves there: a ghost PID's
    // PCRs would go out as the input has them, off the output's line.
    WriteCapture(folder / "in2.ts", Capture(kInputPackets, 501, {{500, 3}}));
    PreviewOptions options;
    options.inputs = {{1, folder / "in1.ts", 0}, {2, folder / "in2.ts", 0}};
    std::vector<uint8_t> bytes;
    const PreviewReport report = RunPreview(*cfg, options, [&bytes](std::span<const uint8_t> block) {
      bytes.insert(bytes.end(), block.begin(), block.end());
      return true;
    });
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.Dropped(), 0);
    Packets packets(bytes.size() / kPacketSize);
    for (std::size_t i = 0; i < packets.size(); ++i)
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kPacketSize), kPacketSize, packets[i].begin());
    return packets;
  }

  // Chooses the output through Browse... and runs.
  void ExpectFileRun(const QString& file) {
    dialogs.expectModal([](QDialog& dialog) {
      auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
      form.rb_File->click();
      form.bt_Browse->click();
      form.bt_RunClick();
      if (form.isVisible()) form.reject();
    });
    dialogs.expectFileChoice(ui::FileDialogKind::Open, file);
  }
  // Runs with the network stream at `address` for `seconds`.
  void ExpectNetworkRun(const QString& address, const QString& seconds) {
    dialogs.expectModal([address, seconds](QDialog& dialog) {
      auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
      form.rb_Network->click();
      form.txt_Address->setText(address);
      form.txt_Duration->setText(seconds);
      form.bt_RunClick();
      if (form.isVisible()) form.reject();
    });
  }
  // The check's list as it came up, closed with Ok.
  void ExpectList(std::function<void(const QString& heading, const std::vector<ListedLine>&)> check) {
    dialogs.expectModal([check](QDialog& dialog) {
      auto& form = dynamic_cast<Tfrm_Check&>(dialog);
      check(form.lbl_Heading->text(), Lines(form));
      form.bt_Ok->click();
    });
  }

  QString output;
};

// The preview's output of the window's configuration, the rate and TSID typed but not left, matches
// it: the list says so and shows the rate; the record is unchanged and the file is offered again.
TEST_F(OnAirWindow, ThePreviewOfTheConfigurationPassesClean) {
  const auto before = std::make_unique<MuxConfig>(SharedMuxConfig());
  const ProgressWindows progress;
  ASSERT_TRUE(window->mn_OnAir->isEnabled()) << "offered only while connected";
  ExpectFileRun(output);
  ExpectList([](const QString& heading, const std::vector<ListedLine>& lines) {
    EXPECT_EQ(heading, "out.ts, 6.0 s: matches the configuration, no TR 101 290 error");
    ASSERT_EQ(lines.size(), 1u) << lines.front().text.toStdString();
    const int64_t effective = BitRateFromPacing(PacingForBitRate(kTypedRate, true));
    EXPECT_TRUE(
        lines[0].text.startsWith(QString("Output rate: %1 bit/s measured, %1 bit/s configured, ").arg(effective)))
        << lines[0].text.toStdString();
    EXPECT_EQ(lines[0].severity, "");
  });
  window->mn_OnAir->trigger();
  ASSERT_TRUE(dialogs.allConsumed());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(progress.count(), 1);
  EXPECT_EQ(std::memcmp(before.get(), &SharedMuxConfig(), sizeof *before), 0) << "the record changed";

  dialogs.expectModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
    EXPECT_TRUE(form.rb_File->isChecked());
    EXPECT_EQ(form.txt_File->text(), output) << "the source is not remembered";
    form.bt_Cancel->click();
  });
  window->mn_OnAir->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// A damaged output: its finding in the list, errors first, the indicator that fired as a line of
// its own, and the heading's counts.
TEST_F(OnAirWindow, ADamagedOutputShowsItsFinding) {
  struct Damage {
    const char* name;
    std::function<void(Packets&)> damage;
    QString finding;    // in the first line's text
    QString indicator;  // the indicator line's start; empty: none fired
  };
  const Damage damages[] = {
      {"a leaked PID",
       [](Packets& packets) {
         int counter = 0;
         for (std::size_t i = packets.size() / 4; counter < 20; ++i)
           if (TsPid(packets[i]) == kNullPid) {
             SetTsPid(packets[i], 0x300);
             SetContinuity(packets[i], counter++);
           }
       },
       "PID 768: on air at", ""},
      {"a continuity jump",
       [](Packets& packets) {
         for (std::size_t i = packets.size() / 2; i < packets.size(); ++i)
           if (TsPid(packets[i]) == 0x902) SetContinuity(packets[i], (packets[i][3] & 0x0F) + 3);
       },
       "1.4 Continuity_count_error 1 time", "1.4 Continuity_count_error: 1 time, at "},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    Packets packets = PreviewOutput();
    damage.damage(packets);
    WriteCapture(output.toStdString(), packets);
    ExpectFileRun(output);
    ExpectList([&damage](const QString& heading, const std::vector<ListedLine>& lines) {
      EXPECT_EQ(heading, "out.ts, 6.0 s: 1 error, 0 warnings");
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0].severity, "error");
      EXPECT_TRUE(lines[0].text.contains(damage.finding)) << lines[0].text.toStdString();
      EXPECT_TRUE(lines.back().text.startsWith("Output rate: ")) << lines.back().text.toStdString();
      EXPECT_EQ(lines.size(), damage.indicator.isEmpty() ? 2u : 3u);
      if (lines.size() == 3) {
        EXPECT_TRUE(lines[1].text.startsWith(damage.indicator)) << lines[1].text.toStdString();
        EXPECT_EQ(lines[1].severity, "");
      }
    });
    window->mn_OnAir->trigger();
    EXPECT_TRUE(dialogs.allConsumed());
  }
}

// A field at fault is named, keeps the focus and nothing runs: the capture file (none, missing),
// the network address (none, no port, another scheme) and the duration (none, zero, over a day).
TEST_F(OnAirWindow, RefusesAFieldAtFaultNamingIt) {
  struct Refusal {
    bool live;
    QString text;  // the file or the address
    QString seconds;
    QString message;
    Field field;
  };
  const QString missing = PathInDir("missing.ts");
  const Refusal refusals[] = {
      {false, "", "10", "Choose the capture file, please.", Field::File},
      {false, missing, "10", "Capture file: " + missing + " is not a file.", Field::File},
      {false, dir.path(), "10", "Capture file: " + dir.path() + " is not a file.", Field::File},
      {true, "", "10", "Type the network address, as udp://239.1.1.1:5000, please.", Field::Address},
      {true, "udp://239.1.1.1", "10",
       "Network address: 'udp://239.1.1.1': no port (udp://[SOURCE@]GROUP:PORT, udp://ADDRESS:PORT or udp://@:PORT).",
       Field::Address},
      {true, "rtp://239.1.1.1:5000", "10",
       "Network address: 'rtp://239.1.1.1:5000': not a live stream address (udp://[SOURCE@]GROUP:PORT, "
       "udp://ADDRESS:PORT or udp://@:PORT).",
       Field::Address},
      {true, "udp://239.1.1.1:5000", "", "Duration takes whole seconds from 1 to 86400.", Field::Duration},
      {true, "udp://239.1.1.1:5000", "0", "Duration takes whole seconds from 1 to 86400.", Field::Duration},
      {true, "udp://239.1.1.1:5000", "86401", "Duration takes whole seconds from 1 to 86400.", Field::Duration},
  };
  const ProgressWindows progress;
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.message.toStdString());
    dialogs.expectModal([&refusal](QDialog& dialog) {
      auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
      (refusal.live ? form.rb_Network : form.rb_File)->click();
      (refusal.live ? form.txt_Address : form.txt_File)->setText(refusal.text);
      form.txt_Duration->setText(refusal.seconds);
      form.bt_Run->setFocus();
      form.bt_RunClick();
      EXPECT_TRUE(form.isVisible()) << "ran with a field at fault";
      EXPECT_EQ(form.focusWidget(), FieldOf(form, refusal.field)) << "the focus is not on the field at fault";
      form.reject();
    });
    dialogs.expectMessage(refusal.message, ui::kMbExclamation);
    window->mn_OnAir->trigger();
    EXPECT_TRUE(dialogs.allConsumed());
  }
  EXPECT_EQ(progress.count(), 0);
}

// Cancel leaves the source chosen last as it was, runs nothing and changes nothing.
TEST_F(OnAirWindow, CancelOfTheDialogChangesNothing) {
  const auto before = std::make_unique<MuxConfig>(SharedMuxConfig());
  const OnAirSource last = OnAirSourceThisSession();
  const ProgressWindows progress;
  dialogs.expectModal([](QDialog& dialog) {
    auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
    form.rb_Network->click();
    form.txt_Address->setText("udp://239.9.9.9:1234");
    form.txt_Duration->setText("77");
    form.bt_Cancel->click();
  });
  dialogs.expectModal([&last](QDialog& dialog) {
    auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
    EXPECT_EQ(form.rb_Network->isChecked(), last.live);
    EXPECT_EQ(form.txt_Address->text(), last.address);
    EXPECT_EQ(form.txt_Duration->text(), QString::number(last.seconds));
    form.reject();
  });
  window->mn_OnAir->trigger();
  window->mn_OnAir->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(progress.count(), 0);
  EXPECT_EQ(std::memcmp(before.get(), &SharedMuxConfig(), sizeof *before), 0) << "the record changed";
}

// Cancel while a network stream is awaited ends the wait at once, long before its duration or the
// source's silence limit: no list, no message.
TEST_F(OnAirWindow, CancelEndsALiveRunAtOnce) {
  uint16_t port = 0;
  {
    SourceAddress loopback;
    loopback.address = kLoopbackAddress;
    const UdpPacketSource probe(loopback);  // a port nothing listens on
    ASSERT_EQ(probe.error(), "");
    port = probe.localPort();
  }
  QElapsedTimer cancelled;
  const ProgressWindows progress([&cancelled](ui::CancellableProgress& running) {
    QTimer::singleShot(200, &running, [&cancelled, &running] {
      cancelled.start();
      running.bt_Cancel->click();
    });
  });
  ExpectNetworkRun(QString("udp://127.0.0.1:%1").arg(port), "30");
  window->mn_OnAir->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  ASSERT_TRUE(cancelled.isValid());
  EXPECT_LT(cancelled.elapsed(), 2000) << "the run went on after Cancel";
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(progress.count(), 1);
}

// A capture that holds no packets, or a configuration that sends nothing, is said in a message.
TEST_F(OnAirWindow, SaysWhyNothingWasChecked) {
  QFile noise(PathInDir("noise.ts"));
  ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
  ASSERT_EQ(noise.write(QByteArray(5000, 'x')), 5000);
  noise.close();
  ExpectFileRun(noise.fileName());
  dialogs.expectMessage("The on-air check cannot be made: " + noise.fileName() +
                            ": no transport stream packets (5000 bytes passed over).",
                        ui::kMbStop);
  window->mn_OnAir->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  SharedMuxConfig() = MuxConfig{};
  window->txt_BitRate->setText("");
  dialogs.expectMessage(
      "Nothing to check on air: the configuration sends nothing (no programs, no ghost PIDs, or no rate).",
      ui::kMbExclamation);
  window->mn_OnAir->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// From the keyboard: Tab visits the fields of the chosen source in reading order, Return runs from
// a field, Escape cancels, and every control says its name.
TEST_F(OnAirWindow, KeyboardOnly) {
  dialogs.expectModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form.isActiveWindow(); })) << "the dialog took no keys";
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.rb_File, form.txt_File, form.bt_Browse, form.rb_Network, form.txt_Address,
                                         form.txt_Duration, form.bt_Run, form.bt_Cancel})
      EXPECT_FALSE(control->accessibleName().isEmpty() && control->property("text").toString().isEmpty())
          << control->metaObject()->className() << " says no name";
    EXPECT_EQ(form.focusWidget(), form.txt_File) << "the dialog does not open on the file";
    std::vector<const QWidget*> visited{form.focusWidget()};
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
      visited.push_back(form.focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<const QWidget*>{form.txt_File, form.bt_Browse, form.rb_Network, form.bt_Run,
                                                    form.bt_Cancel}))
        << "the network fields are not skipped while the file is chosen";
    QTest::keyClick(form.txt_File, Qt::Key_N, Qt::AltModifier);
    // A button's letter clicks it as a short animation does.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.rb_Network->isChecked(); }))
        << "Alt+N did not choose the network stream";
    EXPECT_FALSE(form.txt_File->isEnabled());
    form.txt_Address->setFocus();
    form.txt_Address->setText("udp://239.1.1.1");
    QTest::keyClick(form.txt_Address, Qt::Key_Return);
    ASSERT_TRUE(form.isVisible()) << "ran with a bad address";
    QTest::keyClick(form.txt_Address, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "Escape did not close the dialog";
    EXPECT_EQ(form.result(), QDialog::Rejected);
  });
  dialogs.expectMessage(
      "Network address: 'udp://239.1.1.1': no port (udp://[SOURCE@]GROUP:PORT, udp://ADDRESS:PORT or udp://@:PORT).",
      ui::kMbExclamation);
  window->mn_OnAir->trigger();
  ASSERT_TRUE(dialogs.allConsumed());

  // Return in the file field runs the check.
  dialogs.expectModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<Tfrm_OnAir&>(dialog);
    form.rb_File->click();
    form.txt_File->setText(output);
    form.txt_File->setFocus();
    QTest::keyClick(form.txt_File, Qt::Key_Return);
    if (form.isVisible()) {
      ADD_FAILURE() << "Return did not run";
      form.reject();
    }
  });
  ExpectList([](const QString& heading, const std::vector<ListedLine>&) {
    EXPECT_TRUE(heading.startsWith("out.ts, ")) << heading.toStdString();
  });
  window->mn_OnAir->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

}  // namespace
