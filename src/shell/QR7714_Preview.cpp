#include "shell/QR7714_Preview.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "config/SharedRecord.h"
#include "preview/InputRate.h"
#include "preview/PreviewPrograms.h"
#include "shell/FileDialogs.h"
#include "shell/OutputChoice.h"
#include "shell/QR7714_Conf.h"
#include "sys/AtomicFile.h"
#include "ui/CancellableProgress.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Fonts.h"

namespace {

// A row of two push buttons at the dialog's bottom right: the action, then the one that closes.
// Return runs the action wherever the focus is, unless it is on the other button.
std::pair<QPushButton*, QPushButton*> AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& action,
                                                   const QString& closing) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* first = new QPushButton(action, dialog);
  first->setDefault(true);
  auto* second = new QPushButton(closing, dialog);
  row->addWidget(first);
  row->addWidget(second);
  layout->addLayout(row);
  return {first, second};
}

constexpr int kBarHeight = 28;
constexpr int kLegendLineHeight = 18;
constexpr qint64 kCopyBlock = 1 << 20;
constexpr int kNarrowestTable = 640;
constexpr int kWidestTable = 1400;
constexpr int kTableLinesShown = 14;  // lines in view before the table scrolls
constexpr int kRateDigits = 10;       // the highest input rate has ten digits

QString Rate(double bitRate) { return QString::number(std::llround(bitRate)) + " bit/s"; }

QColor ShareColour(std::size_t index, std::size_t count) {
  // The last two shares are the tables and the null packets: grey, so the
  // content stands out.
  if (index + 2 == count) return QColor(0x70, 0x70, 0x90);
  if (index + 1 == count) return QColor(0xD0, 0xD0, 0xD0);
  return QColor::fromHsv(static_cast<int>((index * 67) % 360), 160, 220);
}

QString PcrText(const PreviewReport& report, const ProgramSummary& program) {
  if (program.pcrPid < 0) return "no PCR";
  const PcrAccuracy accuracy = PcrAccuracyOf(report, program);
  const QString how = program.pcrAdjusted ? "restamped" : "passed";
  // PIDs in decimal, as the editors, Check and Compare show them.
  const QString pid = QString::number(program.pcrPid);
  if (accuracy.count == 0) return QString("%1 %2, no PCR seen").arg(pid, how);
  return QString("%1 %2, %3 ns over %4 PCRs")
      .arg(pid, how)
      .arg(std::llround(accuracy.WorstNanoseconds()))
      .arg(accuracy.count);
}

QString Headline(const PreviewReport& report) {
  QString headline;
  for (const std::string& fault : report.faults) headline += "Error: " + QString::fromStdString(fault) + ".\n";
  if (report.Dropped() > 0)
    headline = QString(
                   "Overflow: %1 packets dropped: the selected content "
                   "needs more than %2 bit/s.\n")
                   .arg(report.Dropped())
                   .arg(report.bitRate);
  QString selfNote = kPreviewNote;
  selfNote[0] = selfNote[0].toUpper();  // it opens the sentence here
  headline += QString("%1. %2 s at %3 bit/s.").arg(selfNote).arg(report.Seconds(), 0, 'f', 3).arg(report.bitRate);
  for (const std::string& note : report.notes) headline += "\nNote: " + QString::fromStdString(note) + ".";
  return headline;
}

}  // namespace

PreviewRateBar::PreviewRateBar(QWidget* parent) : QWidget(parent) {}

void PreviewRateBar::setShares(std::vector<RateShare> shares) {
  shares_ = std::move(shares);
  setMinimumHeight(kBarHeight + 8 + kLegendLineHeight * static_cast<int>(shares_.size()));
  update();
}

void PreviewRateBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  double total = 0;
  for (const RateShare& share : shares_) total += share.bitRate;
  if (total <= 0) return;
  double left = 0;
  for (std::size_t i = 0; i < shares_.size(); ++i) {
    const double part = shares_[i].bitRate / total * static_cast<double>(width());
    painter.fillRect(QRectF(left, 0, part, kBarHeight), ShareColour(i, shares_.size()));
    left += part;
    const int y = kBarHeight + 8 + kLegendLineHeight * static_cast<int>(i);
    painter.fillRect(QRect(0, y + 3, 12, 12), ShareColour(i, shares_.size()));
    painter.drawText(QRect(18, y, width() - 18, kLegendLineHeight), Qt::AlignVCenter,
                     QString("%1: %2 (%3 %)")
                         .arg(shares_[i].label, Rate(shares_[i].bitRate))
                         .arg(100.0 * shares_[i].bitRate / total, 0, 'f', 1));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(QRectF(0, 0, width() - 1, kBarHeight));
}

Tfrm_Preview::Tfrm_Preview(QWidget* parent, const std::vector<int>& inputs, const std::map<int, CaptureChoice>& known)
    : QDialog(parent), inputs_(inputs) {
  setWindowTitle("Preview output");
  setFont(ui::FormFont());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      "A capture (.ts) of each input the configuration uses; a rate only for a capture without PCRs:", this));
  for (int input : inputs_) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString("Input %1").arg(input), this));
    auto* file = new QLineEdit(this);
    file->setMinimumWidth(360);
    auto* browse = new QPushButton("Browse...", this);
    browse->setAutoDefault(false);  // focused, it still leaves Return to Run
    connect(browse, &QPushButton::clicked, this, [this, file, input] {
      const std::optional<QString> path =
          ui::ChooseFile(ui::FileDialogKind::Open, TsFileDialog(QString("Capture of input %1").arg(input)));
      if (path) file->setText(*path);
    });
    auto* rate = new ui::Edit(this);
    rate->setTypingLimit(kRateDigits);
    rate->setCharacterFilter(ui::IsDigitKey);
    rate->setPlaceholderText("from PCRs");
    rate->setFixedWidth(110);
    if (const auto choice = known.find(input); choice != known.end()) {
      file->setText(choice->second.file);
      if (choice->second.rate > 0) rate->setText(QString::number(choice->second.rate));
    }
    row->addWidget(file);
    row->addWidget(browse);
    row->addWidget(new QLabel("Rate (bit/s)", this));
    row->addWidget(rate);
    layout->addLayout(row);
    txt_File.push_back(file);
    bt_Browse.push_back(browse);
    txt_Rate.push_back(rate);
  }
  std::tie(bt_Run, bt_Cancel) = AddButtonRow(this, layout, "Run", "Cancel");
  connect(bt_Run, &QPushButton::clicked, this, [this] { bt_RunClick(); });
  connect(bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::map<int, CaptureChoice> Tfrm_Preview::Choices() const {
  std::map<int, CaptureChoice> choices;
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (!txt_File[i]->text().isEmpty())
      choices[inputs_[i]] = {txt_File[i]->text(), InputRateFromText(txt_Rate[i]->text().toStdString()).value_or(0)};
  return choices;
}

void Tfrm_Preview::bt_RunClick() {
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    if (txt_File[i]->text().isEmpty()) {
      ui::MessageBox(QString("Choose a capture for input %1, please.").arg(inputs_[i]), ui::kAppCaption,
                     ui::kMbExclamation);
      return;
    }
    const QString rate = txt_Rate[i]->text();
    if (!rate.isEmpty() && !InputRateFromText(rate.toStdString())) {
      ui::MessageBox(
          QString("Input %1 takes %2, or none to time it by its PCRs.").arg(inputs_[i]).arg(kInputRateWanted),
          ui::kAppCaption, ui::kMbExclamation);
      txt_Rate[i]->setFocus();
      return;
    }
  }
  accept();
}

Tfrm_PreviewSummary::Tfrm_PreviewSummary(QWidget* parent, const MuxConfig& cfg, const PreviewReport& report,
                                         QString streamPath, std::vector<NamedInput> captures)
    : QDialog(parent), streamPath_(std::move(streamPath)), captures_(std::move(captures)) {
  setWindowTitle("Preview output");
  setFont(ui::FormFont());
  auto* layout = new QVBoxLayout(this);
  lbl_Headline = new QLabel(Headline(report), this);
  lbl_Headline->setWordWrap(true);
  layout->addWidget(lbl_Headline);

  tbl_Programs = new QTableWidget(0, 4, this);
  tbl_Programs->setHorizontalHeaderLabels({"Program", "Service ID", "Output PIDs", "PCR inaccuracy"});
  tbl_Programs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tbl_Programs->verticalHeader()->hide();
  tbl_Programs->horizontalHeader()->setStretchLastSection(true);
  auto addRow = [this](const QString& name, const QString& service, const QString& pids, const QString& pcr) {
    const int row = tbl_Programs->rowCount();
    tbl_Programs->insertRow(row);
    int column = 0;
    for (const QString& text : {name, service, pids, pcr})
      tbl_Programs->setItem(row, column++, new QTableWidgetItem(text));
  };
  std::vector<RateShare> shares;
  for (const ProgramSummary& program : ProgramsOf(cfg)) {
    QStringList pids;
    for (int pid : program.pids) pids << QString::number(pid) + " " + Rate(report.RateOf(PacketsOf(report, pid)));
    const QString name = QString::fromStdString(program.name);
    addRow(name, QString::number(program.serviceId), pids.join("; "), PcrText(report, program));
    shares.push_back({name, report.RateOf(StreamPacketsOf(report, program))});
  }
  int64_t ghostPackets = 0;
  for (int g = 0; g < StoredGhostCount(cfg); ++g) {
    const int pid = cfg.B.GhostTable.PidOut[g];
    ghostPackets += PacketsOf(report, pid);
    addRow(QString("Ghost (input %1)").arg(cfg.B.GhostTable.Input[g]), QString(),
           QString::number(pid) + " " + Rate(report.RateOf(PacketsOf(report, pid))), QString());
  }
  if (StoredGhostCount(cfg) > 0) shares.push_back({"Ghost PIDs", report.RateOf(ghostPackets)});
  addRow("Payload", QString(), Rate(report.RateOf(PayloadPackets(report))), QString());
  addRow("Tables", QString(), Rate(report.RateOf(report.tablePackets)), QString());
  addRow("Null packets", QString(), Rate(report.RateOf(report.nullPackets)), QString());
  QStringList dropped;
  for (const auto& [pid, count] : report.droppedPerPid) dropped << QString("%1 %2").arg(pid).arg(count);
  addRow("Dropped packets", QString(), dropped.isEmpty() ? "none" : dropped.join("; "), QString());
  QStringList skipped;
  for (const auto& [input, bytes] : report.skippedBytesPerInput)
    skipped << QString("input %1 %2").arg(input).arg(bytes);
  addRow("Skipped input bytes", QString(), skipped.join("; "), QString());
  tbl_Programs->resizeColumnsToContents();
  tbl_Programs->resizeRowsToContents();
  // Every column in view, the PCR's included, as far as the screen allows; a scroll bar beyond.
  int tableWidth = 2 * tbl_Programs->frameWidth() + tbl_Programs->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < tbl_Programs->columnCount(); ++column) tableWidth += tbl_Programs->columnWidth(column);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : kWidestTable;
  tbl_Programs->setMinimumWidth(std::clamp(tableWidth, kNarrowestTable, std::min(widest, kWidestTable)));
  int tableHeight = 2 * tbl_Programs->frameWidth() + tbl_Programs->horizontalHeader()->sizeHint().height();
  for (int row = 0; row < std::min(tbl_Programs->rowCount(), kTableLinesShown); ++row)
    tableHeight += tbl_Programs->rowHeight(row);
  tbl_Programs->setMinimumHeight(tableHeight);
  layout->addWidget(tbl_Programs);

  shares.push_back({"Tables", report.RateOf(report.tablePackets)});
  shares.push_back({"Null packets", report.RateOf(report.nullPackets)});
  img_Rates = new PreviewRateBar(this);
  img_Rates->setShares(std::move(shares));
  layout->addWidget(img_Rates);

  std::tie(bt_Save, bt_Close) = AddButtonRow(this, layout, "Save .ts...", "Close");
  connect(bt_Save, &QPushButton::clicked, this, [this] { bt_SaveClick(); });
  connect(bt_Close, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_PreviewSummary::bt_SaveClick() {
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Save, TsFileDialog("Save preview as TS"));
  if (!path || RefuseOutputOverInput(*path, captures_)) return;
  QFile stream(streamPath_);
  AtomicFileWriter writer(path->toStdString());
  bool copied = stream.open(QIODevice::ReadOnly) && writer.result();
  while (copied && !stream.atEnd()) {
    const QByteArray block = stream.read(kCopyBlock);
    copied = !block.isEmpty() && writer.Write({reinterpret_cast<const uint8_t*>(block.constData()),
                                               static_cast<std::size_t>(block.size())});
  }
  const FileResult written = copied ? writer.Commit() : writer.result();
  if (!copied || !written) {
    const std::string reason = written ? stream.errorString().toStdString() : written.Reason();
    ui::MessageBox(QString::fromStdString("The transport stream file cannot be written (" + reason + ")."),
                   ui::kAppCaption, ui::kMbStop);
    return;
  }
  ui::MessageBox("Preview saved.", ui::kAppCaption, ui::kMbInformation);
}

void Tfrm_CfgMux::mn_PreviewClick() {
  // The configuration as Send would take it, output fields included; the record
  // is left alone.
  auto cfg = std::make_unique<MuxConfig>(SharedMuxConfig());
  TakeOutputFields(*cfg);
  const std::vector<int> inputs = InputsUsed(*cfg);
  if (inputs.empty()) {
    ui::MessageBox(
        "Nothing to preview: no program or ghost PID takes anything "
        "from an input.",
        ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  static std::map<int, CaptureChoice> chosenThisSession;
  Tfrm_Preview choice(this, inputs, chosenThisSession);
  if (ui::ShowModal(choice) != QDialog::Accepted) return;
  PreviewOptions options;
  std::vector<NamedInput> captures;
  for (const auto& [input, capture] : choice.Choices()) {
    chosenThisSession[input] = capture;
    options.inputs.push_back({input, capture.file.toStdString(), capture.rate});
    captures.push_back({capture.file.toStdString(), QString("the capture of input %1").arg(input)});
  }

  // The stream waits in a folder of its own until the summary goes; a cancelled
  // or failed run leaves nothing there.
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    ui::MessageBox("The preview cannot be made: no temporary folder (" + scratch.errorString() + ").", ui::kAppCaption,
                   ui::kMbStop);
    return;
  }
  const std::string streamPath = scratch.filePath("preview.ts").toStdString();
  PreviewReport report;
  FileResult written;
  ui::CancellableProgress progress(this, "Preview output", "Making the preview from the captures...");
  // The worker fills `report` and `written`; they are read here only once it has been joined.
  const bool finished = progress.run([&](ui::JobProgress& job) {
    PreviewOptions reporting = options;
    reporting.progress = [&job](const PreviewProgress& done) {
      job.report(done.inputBytesRead, done.inputBytesTotal);
      return !job.cancelRequested();
    };
    AtomicFileWriter writer(streamPath);
    report = RunPreview(*cfg, reporting, [&writer](std::span<const uint8_t> bytes) { return writer.Write(bytes); });
    written = report.error.empty() && !report.cancelled ? writer.Commit() : writer.result();
  });
  if (!finished) return;  // cancelled: the partial stream went with its writer
  if (!report.error.empty()) {
    ui::MessageBox("The preview cannot be made: " + QString::fromStdString(report.error) + ".", ui::kAppCaption,
                   ui::kMbStop);
    return;
  }
  if (!written) {
    ui::MessageBox("The preview cannot be made: the temporary file cannot be written (" +
                       QString::fromStdString(written.Reason()) + ").",
                   ui::kAppCaption, ui::kMbStop);
    return;
  }
  Tfrm_PreviewSummary summary(this, *cfg, report, QString::fromStdString(streamPath), std::move(captures));
  ui::ShowModal(summary);
}
