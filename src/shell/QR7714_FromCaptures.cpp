/*
 * Lists every service a scan found, one table row per service in input order, and adds the checked
 * ones to the record as programs. rows_ pairs each table row, at the same index, with its input
 * and a pointer into the dialog's own ScanReport. Each row's note, and whether it gets a check
 * box, come from PlanPrograms run for that service alone; checking a box recomputes the peak total
 * through itemChanged. Add selected plans all checked services together, then commits each through
 * DecideCommit and WriteProgram, stopping at the first refusal.
 */
#include "shell/QR7714_FromCaptures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "config/RecordOps.h"
#include "editors/EditorMessageBoxes.h"
#include "editors/ProgramCommitRules.h"
#include "scan/Proposal.h"
#include "shell/ScannedServiceText.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/NameText.h"
#include "ui/TabOrder.h"

namespace {

// The table's minimum width is kept at 640 pixels or more, and at no more than 1400 or nine tenths
// of the primary screen, whichever is less; 1400 is also used when there is no primary screen.
constexpr int kNarrowestServicesTable = 640;
constexpr int kWidestServicesTable = 1400;
constexpr int kServicesLinesShown = 12;  // lines in view before the table scrolls
// After sizing to contents, the Streams and Note columns are capped at this width and wrap instead
// of widening.
constexpr int kWidestTextColumn = 240;
// Dark red for the total when the checked peak exceeds the output rate.
const QColor kOverColour(0xB0, 0x00, 0x00);

// Bits per second as megabits with `decimals` places; e.g. 12340000 gives "12.34" with 2 and
// "12.3" with 1.
QString Mbits(int64_t bitsPerSecond, int decimals) {
  return QString::number(static_cast<double>(bitsPerSecond) / 1e6, 'f', decimals);
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The item is selectable but neither editable nor checkable; AddRow adds the checkable flag only
// to the Add cell of services that can be added.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// For example, name News, service 101 and input 2 give "News" (service 101 on input 2); used in
// accessible names and in the stop message.
QString ServiceLabel(int input, const ScannedService& service) {
  return QString("\"%1\" (service %2 on input %3)")
      .arg(QString::fromStdString(service.name))
      .arg(service.serviceId)
      .arg(input);
}

// Joins the note texts with "; "; no notes give an empty string, so a service added unchanged
// shows a blank Note.
QString NoteTexts(const std::vector<ProposalNote>& notes) {
  QStringList texts;
  for (const ProposalNote& note : notes) texts << QString::fromStdString(note.text);
  return texts.join("; ");
}

}  // namespace

// scan_ is moved in before any row is built, so the service pointers kept in rows_ point into the
// dialog's own report for as long as scan_ is not changed.
Tfrm_FromCaptures::Tfrm_FromCaptures(QWidget* parent, ScanReport scan, std::optional<int64_t> outputRate,
                                     MuxConfig& record, ProgramsFromCapturesHost host)
    : QDialog(parent), scan_(std::move(scan)), outputRate_(outputRate), record_(record), host_(std::move(host)) {
  setWindowTitle("Programs from captures");
  setFont(ui::FormFont());
  auto* layout = new QVBoxLayout(this);
  lbl_Heading = new QLabel("The services the captures carry. Check the ones to add as programs (Space checks the "
                           "selected line):",
                           this);
  lbl_Heading->setWordWrap(true);
  layout->addWidget(lbl_Heading);

  tbl_Services = new QTableWidget(0, kColumns, this);
  tbl_Services->setHorizontalHeaderLabels(
      {"Add", "Input", "Service ID", "Name", "Provider", "Streams", "Mean Mbit/s", "Peak Mbit/s", "Note"});
  tbl_Services->setAccessibleName("Services found");
  tbl_Services->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tbl_Services->setSelectionBehavior(QAbstractItemView::SelectRows);
  tbl_Services->setSelectionMode(QAbstractItemView::SingleSelection);
  tbl_Services->setTabKeyNavigation(false);  // Tab leaves the table for the buttons, as in the window
  tbl_Services->verticalHeader()->hide();
  tbl_Services->horizontalHeader()->setStretchLastSection(true);
  for (const InputScan& input : scan_.inputs)
    for (const ScannedService& service : input.services) AddRow(input.input, service);
  // rows_ is empty only when no input carried a service, so the heading says so instead of asking
  // for checks.
  if (rows_.empty()) lbl_Heading->setText("The captures carry no service that a PAT announces.");
  tbl_Services->resizeColumnsToContents();
  // The long texts wrap inside their columns, so every column stays in view.
  for (const int column : {kStreams, kNote})
    tbl_Services->setColumnWidth(column, std::min(tbl_Services->columnWidth(column), kWidestTextColumn));
  tbl_Services->setWordWrap(true);
  tbl_Services->resizeRowsToContents();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : kWidestServicesTable;
  // The width needed to show all columns unscrolled: header length, both frame edges and the
  // vertical scroll bar. On a 1920-pixel screen the upper bound is min(1728, 1400) = 1400, so a
  // 900-pixel need stays as it is and a 1500-pixel need is held to 1400.
  const int tableWidth = tbl_Services->horizontalHeader()->length() + 2 * tbl_Services->frameWidth() +
                         tbl_Services->verticalScrollBar()->sizeHint().width();
  tbl_Services->setMinimumWidth(std::clamp(tableWidth, kNarrowestServicesTable, std::min(widest, kWidestServicesTable)));
  // Height for the header and at most the first 12 rows, measured after wrapping; with 20 services
  // the other 8 scroll.
  int tableHeight = 2 * tbl_Services->frameWidth() + tbl_Services->horizontalHeader()->sizeHint().height();
  for (int row = 0; row < std::min(tbl_Services->rowCount(), kServicesLinesShown); ++row)
    tableHeight += tbl_Services->rowHeight(row);
  tbl_Services->setMinimumHeight(tableHeight);
  // Makes the first row's Add cell current, so Space works before any click.
  if (tbl_Services->rowCount() > 0) tbl_Services->setCurrentCell(0, kCheck);
  tbl_Services->installEventFilter(this);
  // Only the Add column can change the total, since every other cell is read-only.
  connect(tbl_Services, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == kCheck) ShowTotal();
  });
  layout->addWidget(tbl_Services);

  lbl_Total = new QLabel(this);
  lbl_Total->setAccessibleName("Peak rate of the checked services");
  layout->addWidget(lbl_Total);
  lbl_Message = new QLabel(this);
  lbl_Message->setWordWrap(true);
  lbl_Message->hide();
  layout->addWidget(lbl_Message);

  std::tie(bt_Add, bt_Cancel) = ui::AddButtonRow(this, layout, "Add selected", "Cancel");
  connect(bt_Add, &QPushButton::clicked, this, [this] { bt_AddClick(); });
  connect(bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  ui::SetTabOrder({tbl_Services, bt_Add, bt_Cancel});
  // Shows the zero total before anything is checked.
  ShowTotal();
}

// Appends the table row and its rows_ entry at the same index, which Checked, ShowTotal and
// bt_AddClick rely on.
void Tfrm_FromCaptures::AddRow(int input, const ScannedService& service) {
  const int row = tbl_Services->rowCount();
  tbl_Services->insertRow(row);
  rows_.push_back({input, &service});

  // What the proposal would make of this service alone: the note says what it leaves out or moves.
  // A scrambled service is not offered: the program editor generates a PMT without its CA
  // descriptors, so receivers could not descramble it.
  ProposalOptions alone;
  alone.services = {{input, service.serviceId}};
  const ProposedPrograms plan = service.scrambled ? ProposedPrograms{} : PlanPrograms(scan_, alone, record_);
  // A service can be added only when the proposal for it alone yields a program.
  const bool addable = !plan.programs.empty();
  std::vector<ProposalNote> notes = plan.leftOut;
  notes.insert(notes.end(), plan.changed.begin(), plan.changed.end());
  // Addable services show what the proposal left out or changed; the others show Cannot be added:
  // followed by the scrambling or the left-out reasons.
  const QString note = addable             ? NoteTexts(notes)
                       : service.scrambled ? QString("Cannot be added: scrambled")
                                           : "Cannot be added: " + NoteTexts(plan.leftOut);
  // A service that cannot be added has no box, and its line stays in the keyboard's reach.
  auto* check = ReadOnlyItem(QString());
  if (addable) {
    check->setFlags(check->flags() | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
  }
  check->setData(Qt::AccessibleTextRole, "Add " + ServiceLabel(input, service));
  tbl_Services->setItem(row, kCheck, check);
  const QString texts[] = {QString::number(input),
                           QString::number(service.serviceId),
                           Utf8(service.name),
                           Utf8(service.provider),
                           Utf8(StreamsSummary(service)),
                           Mbits(service.rate.mean, 2),
                           Mbits(service.rate.peak, 2),
                           note};
  // texts follows the Column order from kInput on, so column kInput takes texts[0] and kNote takes
  // texts[7].
  for (int column = kInput; column < kColumns; ++column)
    tbl_Services->setItem(row, column, ReadOnlyItem(texts[column - kInput]));
}

// Rows without the checkable flag, meaning those never addable and those MarkAdded has cleared,
// count as unchecked whatever state they hold.
bool Tfrm_FromCaptures::Checked(int row) const {
  const QTableWidgetItem* check = tbl_Services->item(row, kCheck);
  return (check->flags() & Qt::ItemIsUserCheckable) && check->checkState() == Qt::Checked;
}

// Removing the check state and the flag takes away the box, so later totals and Add selected skip
// the row; its Note then reads Added.
void Tfrm_FromCaptures::MarkAdded(int row) {
  QTableWidgetItem* check = tbl_Services->item(row, kCheck);
  check->setData(Qt::CheckStateRole, QVariant());
  check->setFlags(check->flags() & ~Qt::ItemIsUserCheckable);
  tbl_Services->item(row, kNote)->setText("Added");
}

// False when no output rate is set; a total equal to the rate is not over it.
bool Tfrm_FromCaptures::TotalOverOutputRate() const { return outputRate_ && checkedPeak_ > *outputRate_; }

void Tfrm_FromCaptures::ShowTotal() {
  checkedPeak_ = 0;
  for (int row = 0; row < tbl_Services->rowCount(); ++row)
    if (Checked(row)) checkedPeak_ += rows_[row].service->rate.peak;
  QString text = "Peak rate of the checked services: " + Mbits(checkedPeak_, 1);
  if (!outputRate_) {
    text += " Mbit/s (no output bit rate set)";
  } else {
    text += " of " + Mbits(*outputRate_, 1) + " Mbit/s";
    if (TotalOverOutputRate()) text += ": more than the output bit rate carries";
  }
  lbl_Total->setText(text);
  QPalette palette = lbl_Total->palette();
  palette.setColor(QPalette::WindowText, TotalOverOutputRate() ? kOverColour : QPalette().color(QPalette::WindowText));
  lbl_Total->setPalette(palette);
}

void Tfrm_FromCaptures::bt_AddClick() {
  std::vector<int> checkedRows;
  std::vector<ServiceChoice> chosen;
  for (int row = 0; row < tbl_Services->rowCount(); ++row) {
    if (!Checked(row)) continue;
    checkedRows.push_back(row);
    chosen.push_back({rows_[row].input, rows_[row].service->serviceId});
  }
  if (checkedRows.empty()) {
    ui::MessageBox("Check at least one service, please.", ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  // The checked services together, as the proposal gives them numbers and names beside each other
  // and the record; one it cannot carry beside the others stops Add before anything is written.
  ProposalOptions together;
  together.services = chosen;
  const ProposedPrograms plan = PlanPrograms(scan_, together, record_);
  // Fewer programs than choices means some checked services were left out; only the notes for
  // services missing from plan.programs are listed, and nothing is written.
  if (plan.programs.size() < chosen.size()) {
    QStringList lines;
    for (const ProposalNote& note : plan.leftOut)
      if (std::ranges::none_of(plan.programs, [&](const ProposedProgram& p) {
            return p.service.input == note.input && p.service.serviceId == note.serviceId;
          }))
        lines << QString::fromStdString(NoteLine(note));
    ui::MessageBox("These services cannot be added beside the others checked; uncheck them, please:\n" +
                       lines.join("\n"),
                   ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  int added = 0;
  for (const ProposedProgram& proposed : plan.programs) {
    // Finds the checked row of the proposed program by input and service ID, for its label and for
    // MarkAdded.
    const auto row = std::ranges::find_if(checkedRows, [&](int r) {
      return rows_[r].input == proposed.service.input && rows_[r].service->serviceId == proposed.service.serviceId;
    });
    const auto [input, service] = rows_[*row];
    ProgramEntryChoices choices = proposed.choices;
    // Each commit stores the window's current network name, or an empty one when the host gives no
    // callback.
    choices.networkName = ui::Cp1252FromText(host_.networkNameText ? host_.networkNameText() : QString());
    // Each service is committed as the editor commits a name with no row selected.
    const ProgramTableState table{StoredProgramCount(record_), -1};
    const CommitDecision decision = DecideCommit(record_, table, proposed.texts, choices, PidRadix::Hexadecimal,
                                                 [] { return AskYes(kReplaceProgramQuestion); });
    if (const auto* refusal = std::get_if<CommitRefusal>(&decision)) {
      ShowFormMessage(refusal->message, refusal->icon == CommitIcon::Stop ? ui::kMbStop : ui::kMbExclamation);
      // For example: 2 programs added; stopped at "News" (service 101 on input 2): followed by the
      // refusal message.
      lbl_Message->setText(QString("%1 added; stopped at %2: %3 The services checked after it were not added.")
                               .arg(added == 1 ? QString("1 program") : QString("%1 programs").arg(added))
                               .arg(ServiceLabel(input, *service))
                               .arg(Utf8(std::string(refusal->message))));
      lbl_Message->show();
      if (added > 0) bt_Cancel->setText("Close");  // what was added stays
      // Recounts the total without the rows already added; the dialog returns without accept and
      // stays open.
      ShowTotal();
      return;
    }
    const auto* program = std::get_if<ProgramToWrite>(&decision);
    if (program == nullptr) continue;  // the program of that name is kept, as the editor keeps it
    WriteProgram(record_, *program);
    // StoreDataStreams fills the slot WriteProgram has just written, so the two must run in this
    // order.
    StoreDataStreams(record_.A.Programs[program->target.slot], proposed);
    MarkAdded(*row);
    ++added;
    // The host's list and buttons follow each program as it is written, not once at the end.
    if (host_.programCommitted) host_.programCommitted(choices.name);
  }
  // Reached only when no commit was refused.
  accept();
}

// The Space press is consumed even on a row without a box, or with no current row, so the table
// never handles Space itself; toggling a box raises itemChanged, which updates the total.
bool Tfrm_FromCaptures::eventFilter(QObject* watched, QEvent* event) {
  // Space checks the selected line's box whichever cell of the line is current.
  if (watched == tbl_Services && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    const int row = tbl_Services->currentRow();
    if (row >= 0) {
      QTableWidgetItem* check = tbl_Services->item(row, kCheck);
      if (check->flags() & Qt::ItemIsUserCheckable)
        check->setCheckState(check->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
