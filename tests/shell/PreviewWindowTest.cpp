// Config > Preview output...: the captures chosen per input and remembered, the
// run under its progress window with Cancel, the rate of a capture without PCRs,
// the summary of the preview made from them, and the stream saved as a .ts file.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "CaptureBuilders.h"
#include "MainWindowFixture.h"
#include "config/Pacing.h"
#include "config/SharedRecord.h"
#include "shell/QR7714_Preview.h"
#include "shell/QR7714_PreviewSummary.h"
#include "ui/CancellableProgress.h"
#include "ui/Edit.h"

namespace {

constexpr int64_t kMbitPacketTicks = 1504 * 27;  // a packet's time at 1 Mbit/s

// `count` packets of a capture at `mbits` Mbit/s: every tenth a PCR on `pcrPid`
// (none when it is -1), the others taking turns over `pids`, each PID with its
// own continuity counter.
QByteArray Capture(int count, int pcrPid, const std::vector<int> &pids, int mbits = 1) {
  QByteArray bytes;
  std::map<int, int> counters;
  for (int i = 0; i < count; ++i) {
    const bool pcr = pcrPid >= 0 && i % 10 == 0;
    const int pid = pcr ? pcrPid : pids[static_cast<std::size_t>(i) % pids.size()];
    const DevicePacket packet = pcr ? PcrPacket(pid, counters[pid]++, 1'000'000 + int64_t{i} * kMbitPacketTicks / mbits)
                                    : TsPacket(pid, counters[pid]++);
    bytes.append(reinterpret_cast<const char*>(packet.data()), static_cast<qsizetype>(packet.size()));
  }
  return bytes;
}

int PacketsOnPid(const QByteArray &stream, int pid) {
  return ::PacketsOnPid({reinterpret_cast<const uint8_t*>(stream.data()), static_cast<std::size_t>(stream.size())}, pid);
}

QStringList Column(const QTableWidget &table, int column) {
  QStringList texts;
  for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, column)->text();
  return texts;
}

// Hands each progress window to `shown` as it comes up, and keeps the last
// percentage it showed before it closed.
class ProgressWatch : public QObject {
 public:
  explicit ProgressWatch(std::function<void(ui::CancellableProgress &)> shown = {}) : shown_(std::move(shown)) {
    qApp->installEventFilter(this);
  }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  int windows() const { return windows_; }
  int lastPercent() const { return lastPercent_; }

 protected:
  bool eventFilter(QObject *object, QEvent *event) override {
    auto *progress = qobject_cast<ui::CancellableProgress *>(object);
    if (event->type() != QEvent::Show || progress == nullptr) return false;
    ++windows_;
    connect(progress, &QDialog::finished, this, [this, progress] { lastPercent_ = progress->percent(); });
    if (shown_) shown_(*progress);
    return false;
  }

 private:
  std::function<void(ui::CancellableProgress &)> shown_;
  int windows_ = 0;
  int lastPercent_ = -1;
};

class PreviewWindow : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    // Programs "One" (0x101 PCR and video, 0x102 audio) and "Two" (0x111,
    // 0x112) on input 1, a ghost 500 -> 600 on input 2.
    ConfigureTwoPrograms("9");
    window->txt_BitRate->setText("38000000");  // typed, not yet left: the preview takes it as Send would
    input1 = PathInDir("in1.ts");
    input2 = PathInDir("in2.ts");
    WriteFile(input1, Capture(400, 0x101, {0x102, 0x111, 0x112, 0x300}));
    WriteFile(input2, Capture(400, 500, {500}));
  }
  static void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // Chooses `files` (one per row, nullopt keeps the row) through the file
  // chooser, types `rates` (one per row, nullopt keeps the row) and runs.
  void ExpectChoice(std::vector<std::optional<QString>> files, std::vector<std::optional<QString>> rates = {}) {
    dialogs.expectModal([files, rates](QDialog &dialog) {
      auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
      for (std::size_t row = 0; row < files.size(); ++row)
        if (files[row]) form.bt_Browse[row]->click();
      for (std::size_t row = 0; row < rates.size(); ++row)
        if (rates[row]) {
          form.txt_Rate[row]->clear();
          QTest::keyClicks(form.txt_Rate[row], *rates[row]);
        }
      form.bt_RunClick();
      if (form.isVisible()) form.reject();
    });
    for (const std::optional<QString> &file : files)
      if (file) dialogs.expectFileChoice(ui::FileDialogKind::Open, *file);
  }
  // Closes the summary, after checking that it shows the ghost's stream.
  void ExpectSummaryWithGhostStream() {
    dialogs.expectModal([](QDialog &dialog) {
      auto &summary = dynamic_cast<Tfrm_PreviewSummary &>(dialog);
      const QStringList names = Column(*summary.tbl_Programs, 0);
      const int ghost = static_cast<int>(names.indexOf("Ghost (input 2)"));
      EXPECT_GE(ghost, 0);
      if (ghost >= 0) {
        const QString pid = Column(*summary.tbl_Programs, 2)[ghost];
        EXPECT_TRUE(pid.startsWith("600 ") && !pid.endsWith(" 0 bit/s")) << pid.toStdString();
      }
      summary.bt_Close->click();
    });
  }
  QString input1, input2;
};

// The preview of the window's configuration (the rate typed, the TSID not yet
// left) runs on the captures chosen, shows its summary and saves a stream that
// carries the mapped content; the record is unchanged and the captures are
// offered again.
TEST_F(PreviewWindow, ShowsTheSummaryAndSavesTheStream) {
  const auto before = std::make_unique<MuxConfig>(SharedMuxConfig());
  const ProgressWatch progress;
  const QString saved = PathInDir("preview.ts");
  ExpectChoice({input1, input2});
  dialogs.expectModal([&saved, this](QDialog &dialog) {
    auto &summary = dynamic_cast<Tfrm_PreviewSummary &>(dialog);
    EXPECT_TRUE(summary.lbl_Headline->text().startsWith("A preview: ")) << summary.lbl_Headline->text().toStdString();
    const int64_t effective = BitRateFromPacing(PacingForBitRate(38'000'000, true));
    EXPECT_TRUE(summary.lbl_Headline->text().contains(QString(" at %1 bit/s").arg(effective)))
        << summary.lbl_Headline->text().toStdString();
    const QStringList names = Column(*summary.tbl_Programs, 0);
    EXPECT_EQ(names.mid(0, 3), QStringList({"One", "Two", "Ghost (input 2)"}));
    EXPECT_EQ(Column(*summary.tbl_Programs, 1).mid(0, 2), QStringList({"1", "2"}));
    // PIDs in decimal, as the editors, Check and Compare show them.
    EXPECT_TRUE(Column(*summary.tbl_Programs, 2)[0].startsWith("256 ")) << "the PMT first";
    EXPECT_TRUE(Column(*summary.tbl_Programs, 2)[0].contains("; 2305 ")) << "the video on its output PID";
    EXPECT_TRUE(Column(*summary.tbl_Programs, 3)[0].startsWith("2305 passed, "))
        << Column(*summary.tbl_Programs, 3)[0].toStdString();
    EXPECT_TRUE(Column(*summary.tbl_Programs, 3)[0].contains("ns over"))
        << Column(*summary.tbl_Programs, 3)[0].toStdString();
    ASSERT_GE(names.indexOf("Dropped packets"), 0);
    EXPECT_EQ(Column(*summary.tbl_Programs, 2)[names.indexOf("Dropped packets")], "none");

    QStringList labels;
    double total = 0;
    for (const RateShare &share : summary.img_Rates->shares()) {
      labels << share.label;
      total += share.bitRate;
    }
    EXPECT_EQ(labels, QStringList({"One", "Two", "Ghost PIDs", "Tables", "Null packets"}));
    EXPECT_NEAR(total, static_cast<double>(effective), 1.0) << "the parts do not make up the output";
    summary.grab();  // draws the bar

    dialogs.expectFileChoice(ui::FileDialogKind::Save, saved);
    dialogs.expectMessage("Preview saved.", ui::kMbInformation);
    summary.bt_Save->click();
    summary.bt_Close->click();
  });
  window->mn_Preview->trigger();
  ASSERT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(progress.windows(), 1);
  EXPECT_EQ(progress.lastPercent(), 100) << "the bar did not reach the end of the captures";

  const QByteArray stream = FileBytes(saved.toStdString());
  ASSERT_GT(stream.size(), 0);
  ASSERT_EQ(stream.size() % 188, 0);
  for (qsizetype at = 0; at < stream.size(); at += 188) ASSERT_EQ(stream[at], 0x47) << "packet " << at / 188;
  const QByteArray in1 = FileBytes(input1.toStdString());
  EXPECT_EQ(PacketsOnPid(stream, 0x901), PacketsOnPid(in1, 0x101));
  EXPECT_EQ(PacketsOnPid(stream, 0x912), PacketsOnPid(in1, 0x112));
  EXPECT_EQ(PacketsOnPid(stream, 600), PacketsOnPid(FileBytes(input2.toStdString()), 500));
  EXPECT_EQ(PacketsOnPid(stream, 0x300), 0) << "an unmapped PID went out";
  EXPECT_EQ(std::memcmp(before.get(), &SharedMuxConfig(), sizeof *before), 0) << "the record changed";

  dialogs.expectModal([this](QDialog &dialog) {
    auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
    ASSERT_EQ(form.txt_File.size(), 2u);
    EXPECT_EQ(form.txt_File[0]->text(), input1) << "the captures are not remembered";
    EXPECT_EQ(form.txt_File[1]->text(), input2);
    form.bt_Cancel->click();
  });
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// A program whose PMT is passed from its input but not found there goes out without one: the
// summary opens with that error, naming the program.
TEST_F(PreviewWindow, NamesAProgramLeftWithoutItsPmt) {
  SharedMuxConfig().A.Programs[1].GeneratePmt = 0;
  ExpectChoice({input1, input2});
  dialogs.expectModal([](QDialog &dialog) {
    auto &summary = dynamic_cast<Tfrm_PreviewSummary &>(dialog);
    EXPECT_TRUE(summary.lbl_Headline->text().startsWith(
        QString("Error: program \"Two\" (service 2) has no PMT: none found on input 1 at PID %1.\n")
            .arg(SharedMuxConfig().A.Programs[1].PmtPid)))
        << summary.lbl_Headline->text().toStdString();
    summary.bt_Close->click();
  });
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// An overflow is told below the errors, never in their place: a program without its PMT stays named.
TEST_F(PreviewWindow, TheHeadlineKeepsTheErrorsAboveTheOverflow) {
  PreviewReport report;
  report.bitRate = 1000000;
  report.faults = {"program \"Two\" (service 2) has no PMT"};
  report.droppedPerPid[300] = 5;
  Tfrm_PreviewSummary summary(nullptr, SharedMuxConfig(), report, QString(), {});
  EXPECT_TRUE(summary.lbl_Headline->text().startsWith(
      "Error: program \"Two\" (service 2) has no PMT.\nOverflow: 5 packets dropped"))
      << summary.lbl_Headline->text().toStdString();
}

// An input without a capture is named before anything runs; a capture that
// cannot be read is named and no summary appears.
TEST_F(PreviewWindow, NamesWhatIsMissing) {
  dialogs.expectModal([](QDialog &dialog) {
    auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
    form.txt_File[0]->setText("");
    form.txt_File[1]->setText("");
    form.bt_Browse[0]->click();
    form.bt_RunClick();
    EXPECT_TRUE(form.isVisible()) << "ran without a capture of input 2";
    form.txt_File[1]->setText(form.txt_File[0]->text() + ".missing");
    form.bt_RunClick();
  });
  dialogs.expectFileChoice(ui::FileDialogKind::Open, input1);
  dialogs.expectMessage("Choose a capture for input 2, please.", ui::kMbExclamation);
  dialogs.expectMessage("The preview cannot be made: input 2: No such file or directory.", ui::kMbStop);
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// Cancel, pressed while the preview runs, stops it midway: no summary, no
// message, and the window runs the next preview as before. The bar moved while
// the work ran, so the window was not held. The capture (under 5 MB) spans
// 38 s, so a run to its end would take a while.
TEST_F(PreviewWindow, CancelStopsTheRunMidway) {
  WriteFile(input1, Capture(25'000, 0x101, {0x102, 0x111, 0x112, 0x300}));
  int percentAtCancel = -1;
  const ProgressWatch progress([&percentAtCancel](ui::CancellableProgress &running) {
    if (percentAtCancel >= 0) return;  // the run after it goes to its end
    auto *poll = new QTimer(&running);
    QObject::connect(poll, &QTimer::timeout, &running, [&percentAtCancel, &running, poll] {
      if (running.percent() == 0) return;
      poll->stop();
      percentAtCancel = running.percent();
      running.bt_Cancel->click();
    });
    poll->start(1);
  });
  ExpectChoice({input1, input2});
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_GT(percentAtCancel, 0) << "the bar never moved";
  EXPECT_LT(progress.lastPercent(), 100) << "the run went on to the end";
  EXPECT_EQ(progress.windows(), 1);

  WriteFile(input1, Capture(400, 0x101, {0x102, 0x111, 0x112, 0x300}));
  ExpectChoice({std::nullopt, std::nullopt});
  ExpectSummaryWithGhostStream();
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(progress.lastPercent(), 100);
}

// A capture without PCRs is refused with the reason until its rate is typed;
// then it is timed by that rate, and the rate is offered again with its file.
TEST_F(PreviewWindow, TimesACaptureWithoutPcrsByTheTypedRate) {
  WriteFile(input2, Capture(400, -1, {500}));
  ExpectChoice({input1, input2});
  dialogs.expectMessage("The preview cannot be made: input 2: no two PCRs on one PID to time it by.", ui::kMbStop);
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  ExpectChoice({std::nullopt, std::nullopt}, {std::nullopt, "2x000a000"});  // the letters are not taken
  ExpectSummaryWithGhostStream();
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());

  dialogs.expectModal([](QDialog &dialog) {
    auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
    EXPECT_EQ(form.txt_Rate[0]->text(), "");
    EXPECT_EQ(form.txt_Rate[1]->text(), "2000000");
    form.bt_Cancel->click();
  });
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// A rate out of range is named with its input and nothing runs.
TEST_F(PreviewWindow, RefusesABadRate) {
  const ProgressWatch progress;
  for (const QString rate : {"0", "39999", "216000001", "1000000001", "0000000000"}) {
    SCOPED_TRACE(rate.toStdString());
    dialogs.expectModal([this, rate](QDialog &dialog) {
      auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
      form.txt_File[0]->setText(input1);
      form.txt_File[1]->setText(input2);
      form.txt_Rate[1]->clear();
      QTest::keyClicks(form.txt_Rate[1], rate);
      form.bt_RunClick();
      EXPECT_TRUE(form.isVisible()) << "ran with a bad rate";
      form.reject();
    });
    dialogs.expectMessage("Input 2 takes a rate in bit/s from 40000 to 216000000, or none to time it by its PCRs.",
                          ui::kMbExclamation);
    window->mn_Preview->trigger();
    EXPECT_TRUE(dialogs.allConsumed());
  }
  EXPECT_EQ(progress.windows(), 0);
}

// Return runs the dialog's default action wherever the focus is: Run in the choice of captures (not
// the file chooser of input 1 beside the focused field), Save .ts in the summary. Escape closes both.
TEST_F(PreviewWindow, ReturnRunsTheDefaultActionAndEscapeCloses) {
  const auto pressInFocus = [](QDialog &dialog, QWidget *focus, Qt::Key key) {
    focus->setFocus();
    QTest::keyClick(focus, key);
    const bool closed = !dialog.isVisible();
    if (!closed) dialog.reject();
    return closed;
  };
  dialogs.expectModal([&](QDialog &dialog) {
    auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
    form.txt_File[0]->setText(input1);
    form.txt_File[1]->setText(input2);
    EXPECT_TRUE(pressInFocus(form, form.txt_File[0], Qt::Key_Return)) << "Return did not run";
    EXPECT_EQ(form.result(), QDialog::Accepted);
  });
  dialogs.expectModal([&](QDialog &dialog) {
    auto *summary = dynamic_cast<Tfrm_PreviewSummary *>(&dialog);
    ASSERT_NE(summary, nullptr);
    dialogs.expectFileChoice(ui::FileDialogKind::Save, std::nullopt);
    QTest::keyClick(summary->tbl_Programs, Qt::Key_Return);
    EXPECT_TRUE(dialogs.allConsumed()) << "Return did not offer to save the stream";
    EXPECT_TRUE(pressInFocus(*summary, summary->tbl_Programs, Qt::Key_Escape)) << "Escape did not close the summary";
  });
  window->mn_Preview->trigger();
  ASSERT_TRUE(dialogs.allConsumed());

  dialogs.expectModal([&](QDialog &dialog) {
    auto &form = dynamic_cast<Tfrm_Preview &>(dialog);
    EXPECT_TRUE(pressInFocus(form, form.txt_Rate[1], Qt::Key_Escape)) << "Escape did not close the choice";
    EXPECT_EQ(form.result(), QDialog::Rejected);
  });
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// Save .ts refuses to write over a capture the preview was made from, named directly or through a
// link: it says so and the capture stays byte for byte.
TEST_F(PreviewWindow, SaveRefusesACaptureOfTheInputs) {
  const QString link = PathInDir("link-to-in2.ts");
  ASSERT_TRUE(QFile::link(input2, link));
  const QByteArray captures[] = {FileBytes(input1.toStdString()), FileBytes(input2.toStdString())};
  ExpectChoice({input1, input2});
  dialogs.expectModal([&](QDialog &dialog) {
    auto *summary = dynamic_cast<Tfrm_PreviewSummary *>(&dialog);
    ASSERT_NE(summary, nullptr);
    const std::pair<QString, int> chosen[] = {{input1, 1}, {link, 2}};
    for (const auto &[path, input] : chosen) {
      dialogs.expectFileChoice(ui::FileDialogKind::Save, path);
      dialogs.expectMessage(
          QString("%1 is the capture of input %2: choose another file, please. Nothing was written.").arg(path).arg(input),
          ui::kMbExclamation);
      summary->bt_Save->click();
    }
    summary->bt_Close->click();
  });
  window->mn_Preview->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(FileBytes(input1.toStdString()), captures[0]);
  EXPECT_EQ(FileBytes(input2.toStdString()), captures[1]);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

}  // namespace
