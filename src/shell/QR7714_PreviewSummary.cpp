/*
 * Builds the read-only window that reports a finished preview and lets the user keep its stream.
 * Headline turns the report's faults, drop count, note, duration and notes into the label text.
 * The constructor fills one table row per program of ProgramsOf(cfg), one per stored ghost PID,
 * and fixed rows for payload, tables, null, dropped and skipped bytes, while gathering the
 * program, ghost, table and null rates into shares for the PreviewRateBar. The table's minimum
 * size comes from its contents, within screen limits. bt_SaveClick copies the file at
 * `streamPath_` in blocks through an AtomicFileWriter, refusing a target among the captures.
 */
#include "shell/QR7714_PreviewSummary.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "preview/PreviewPrograms.h"
#include "shell/FileDialogs.h"
#include "sys/AtomicFile.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"

namespace {

// One read of the copy loop: 1,048,576 bytes.
constexpr qint64 kCopyBlock = 1 << 20;
constexpr int kNarrowestSummaryTable = 640;
constexpr int kWidestSummaryTable = 1400;
constexpr int kSummaryLinesShown = 14;  // lines in view before the table scrolls

// "no PCR" for a negative PCR PID; otherwise the PID, whether restamped or passed, and the worst
// error in whole nanoseconds, e.g. "256 passed, 1200 ns over 40 PCRs".
QString PcrText(const PreviewReport& report, const ProgramSummary& program) {
  if (program.pcrPid < 0) return "no PCR";
  const PcrAccuracy accuracy = PcrAccuracyOf(report, program);
  const QString how = program.pcrAdjusted ? "restamped" : "passed";
  // PIDs in decimal, as the editors, Check and Compare show them.
  const QString pid = QString::number(program.pcrPid);
  // With no PCR counted there is no worst error to show.
  if (accuracy.count == 0) return QString("%1 %2, no PCR seen").arg(pid, how);
  return QString("%1 %2, %3 ns over %4 PCRs")
      .arg(pid, how)
      .arg(std::llround(accuracy.WorstNanoseconds()))
      .arg(accuracy.count);
}

QString Headline(const PreviewReport& report) {
  QString headline;
  // One line per fault, each closed by ".\n".
  for (const std::string& fault : report.faults) headline += "Error: " + QString::fromStdString(fault) + ".\n";
  // The overflow line appears only when some packets were dropped.
  if (report.Dropped() > 0)
    headline += QString(
                   "Overflow: %1 packets dropped: the selected content "
                   "needs more than %2 bit/s.\n")
                   .arg(report.Dropped())
                   .arg(report.bitRate);
  QString selfNote = kPreviewNote;
  // Only the local copy is changed; kPreviewNote keeps its first letter.
  selfNote[0] = selfNote[0].toUpper();  // it opens the sentence here
  // Duration with three decimals, e.g. 12.5 shows as "12.500 s".
  headline += QString("%1. %2 s at %3 bit/s.").arg(selfNote).arg(report.Seconds(), 0, 'f', 3).arg(report.bitRate);
  for (const std::string& note : report.notes) headline += "\nNote: " + QString::fromStdString(note) + ".";
  return headline;
}

}  // namespace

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
  // Appends a row at the end and fills its four columns in order; the table owns each new item.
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
    // Each PID of the program with its own rate, joined by "; ".
    for (int pid : program.pids) pids << QString::number(pid) + " " + Rate(report.RateOf(PacketsOf(report, pid)));
    const QString name = QString::fromStdString(program.name);
    addRow(name, QString::number(program.serviceId), pids.join("; "), PcrText(report, program));
    // A program's share is the rate of its stream packets, one share per program in table order.
    shares.push_back({name, report.RateOf(StreamPacketsOf(report, program))});
  }
  int64_t ghostPackets = 0;
  // Each stored ghost PID gets its own row; their packets are summed into one "Ghost PIDs" share,
  // added only when any ghost is stored.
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
  // Dropped packets as "pid count" pairs, or "none"; the skipped row below is simply left blank
  // when nothing was skipped.
  for (const auto& [pid, count] : report.droppedPerPid) dropped << QString("%1 %2").arg(pid).arg(count);
  addRow("Dropped packets", QString(), dropped.isEmpty() ? "none" : dropped.join("; "), QString());
  QStringList skipped;
  for (const auto& [input, bytes] : report.skippedBytesPerInput)
    skipped << QString("input %1 %2").arg(input).arg(bytes);
  addRow("Skipped input bytes", QString(), skipped.join("; "), QString());
  // Sized to contents first, so the widths and heights summed below are the real ones.
  tbl_Programs->resizeColumnsToContents();
  tbl_Programs->resizeRowsToContents();
  // Every column in view, the PCR's included, as far as the screen allows; a scroll bar beyond.
  int tableWidth = 2 * tbl_Programs->frameWidth() + tbl_Programs->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < tbl_Programs->columnCount(); ++column) tableWidth += tbl_Programs->columnWidth(column);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : kWidestSummaryTable;
  tbl_Programs->setMinimumWidth(std::clamp(tableWidth, kNarrowestSummaryTable, std::min(widest, kWidestSummaryTable)));
  // Height is both frames, the header and the first rows up to 14; further rows scroll.
  int tableHeight = 2 * tbl_Programs->frameWidth() + tbl_Programs->horizontalHeader()->sizeHint().height();
  for (int row = 0; row < std::min(tbl_Programs->rowCount(), kSummaryLinesShown); ++row)
    tableHeight += tbl_Programs->rowHeight(row);
  tbl_Programs->setMinimumHeight(tableHeight);
  layout->addWidget(tbl_Programs);

  // Tables and null packets come last in the bar, after programs and ghosts.
  shares.push_back({"Tables", report.RateOf(report.tablePackets)});
  shares.push_back({"Null packets", report.RateOf(report.nullPackets)});
  img_Rates = new PreviewRateBar(this);
  img_Rates->setShares(std::move(shares));
  layout->addWidget(img_Rates);

  std::tie(bt_Save, bt_Close) = ui::AddButtonRow(this, layout, "Save .ts...", "Close");
  connect(bt_Save, &QPushButton::clicked, this, [this] { bt_SaveClick(); });
  connect(bt_Close, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_PreviewSummary::bt_SaveClick() {
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Save, TsFileDialog("Save preview as TS"));
  // Nothing happens when the file dialog is cancelled or when RefuseOutputOverInput refuses the
  // path.
  if (!path || RefuseOutputOverInput(*path, captures_)) return;
  QFile stream(streamPath_);
  AtomicFileWriter writer(path->toStdString());
  // Copying starts only when the source opens and the writer reports no error yet.
  bool copied = stream.open(QIODevice::ReadOnly) && writer.result();
  while (copied && !stream.atEnd()) {
    const QByteArray block = stream.read(kCopyBlock);
    // An empty read before the end counts as a failure and stops the loop, as does a failed write.
    copied = !block.isEmpty() && writer.Write({reinterpret_cast<const uint8_t*>(block.constData()),
                                               static_cast<std::size_t>(block.size())});
  }
  // Commit only after a complete copy; otherwise the writer's current result is kept.
  const FileResult written = copied ? writer.Commit() : writer.result();
  if (!copied || !written) {
    // A good writer result means the failure came from reading, so the stream's error is shown;
    // otherwise the writer's reason.
    const std::string reason = written ? stream.errorString().toStdString() : written.Reason();
    ui::MessageBox(QString::fromStdString("The transport stream file cannot be written (" + reason + ")."),
                   ui::kAppCaption, ui::kMbStop);
    return;
  }
  ui::MessageBox("Preview saved.", ui::kAppCaption, ui::kMbInformation);
}
