/*
 * Builds the program editor dialog and connects its controls: a name row, the service, PMT and PCR
 * groups, a grid of video, audio and data stream groups, a command column and the table of stored
 * programs. Each control is made in a Build or New helper that keeps its pointer in a member and
 * attaches handlers as lambdas capturing this. PID edits share one key filter that reads the
 * current radix at every keystroke, while the service id is held to decimal. FormShow fills the
 * name list and the table from the record. EditSubtitle either edits a stored program's data
 * stream in place or keeps a pending copy until the commit.
 */
#include "editors/QR7714_Prog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editors/CommandButton.h"
#include "editors/EditorMessageBoxes.h"
#include "editors/ProgramTableRows.h"
#include "editors/Subtitle.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Fonts.h"
#include "ui/ListCombo.h"
#include "ui/PictureButton.h"
#include "ui/ReportView.h"

namespace {

// The service id accepts at most this many typed characters, while the PID edits use
// kPidFieldChars.
constexpr int kServiceIdChars = 5;
constexpr int kProgramPidEditWidth = 44;
// Side in pixels of the square "..." subtitle buttons on the data groups.
constexpr int kSubtitleButtonSide = 22;
// Fixed table height in pixels; the width is computed from the column widths in BuildTableGroup.
constexpr int kTableHeight = 200;
constexpr int kNameComboWidth = 110;

// The label has no parent here; it is reparented when the layout it joins is installed on a
// widget.
QLabel* Label(const QString& text) { return new QLabel(text); }

}  // namespace

// The record is held by reference, so every commit, delete and clear writes straight into the
// caller's MuxConfig.
Tfrm_CfgProg::Tfrm_CfgProg(QWidget* owner, MuxConfig& record, MainWindowAccess mainWindow)
    : ui::FormDialog(owner, ui::EscapeKey::Ignored), mainWindow_(std::move(mainWindow)), cfg_(record) {
  setWindowTitle(ui::kAppCaption);
  // Fixed-size dialog with only a close button in its title bar.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFont(ui::FormFont());

  auto* programs = new QGroupBox(QStringLiteral(" Programs "));
  auto* entry = new QVBoxLayout;
  // Name row on top, then the service, PMT, flag and PCR groups, then the stream grid; the command
  // column sits to the right of all three.
  entry->addLayout(BuildNameRow());
  auto* pmtRow = new QHBoxLayout;
  pmtRow->addWidget(BuildServiceGroup());
  pmtRow->addWidget(BuildPmtGroup());
  pmtRow->addWidget(BuildPmtFlagGroup());
  pmtRow->addWidget(BuildPcrGroup());
  pmtRow->addStretch();
  entry->addLayout(pmtRow);
  entry->addLayout(BuildStreamRows());
  auto* programsLayout = new QHBoxLayout(programs);
  programsLayout->addLayout(entry);
  programsLayout->addLayout(BuildCommandColumn());

  auto* form = new QVBoxLayout(this);
  form->addWidget(programs);
  form->addWidget(BuildTableGroup());
  // SetFixedSize makes the dialog follow its layout's size hint, so the user cannot resize it.
  form->setSizeConstraint(QLayout::SetFixedSize);
}

// Picking a name runs cb_NameProgClick, which clears the entry and loads the stored program of
// that name if one exists.
QLayout* Tfrm_CfgProg::BuildNameRow() {
  cb_NameProg = new ui::ListCombo;
  cb_NameProg->setObjectName(QStringLiteral("cb_NameProg"));
  cb_NameProg->setMinimumWidth(kNameComboWidth);
  cb_NameProg->OnClick = [this] { cb_NameProgClick(); };

  cb_InAsi = new ui::ListCombo;
  cb_InAsi->setObjectName(QStringLiteral("cb_InAsi"));
  // The items must stay plain numbers: EntryChoices reads the leading number of the chosen text,
  // and lst_ProgsClick looks up the stored input by its text.
  cb_InAsi->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  cb_InAsi->setItemIndex(0);

  rdg_PidEdit = new QGroupBox(QStringLiteral(" PID Edit "));
  rdg_PidEdit->setObjectName(QStringLiteral("rdg_PidEdit"));
  rdg_PidEditDecimal = new QRadioButton(QStringLiteral("Decimal"));
  rdg_PidEditHexa = new QRadioButton(QStringLiteral("HexaDecimal"));
  // Decimal by default. Radix() reads this group at every keystroke and on every table fill, and
  // SetTableEmptyState disables it while programs are stored, so all rows keep one radix.
  rdg_PidEditDecimal->setChecked(true);
  auto* radix = new QHBoxLayout(rdg_PidEdit);
  radix->addWidget(rdg_PidEditDecimal);
  radix->addWidget(rdg_PidEditHexa);

  auto* pids = new QGroupBox(QStringLiteral(" Pids "));
  // When ticked, text typed into any In field is mirrored into the matching Out field by
  // txt_PidVidInChange.
  ckb_Duplicate = new QCheckBox(QStringLiteral("Rep Out"));
  (new QHBoxLayout(pids))->addWidget(ckb_Duplicate);

  auto* eit = new QGroupBox(QStringLiteral(" EIT Flags "));
  ckb_Schedule = new QCheckBox(QStringLiteral("Schedule"));
  ckb_Present = new QCheckBox(QStringLiteral("P / F"));
  auto* eitLayout = new QHBoxLayout(eit);
  eitLayout->addWidget(ckb_Schedule);
  eitLayout->addWidget(ckb_Present);

  auto* row = new QHBoxLayout;
  row->addWidget(Label(QStringLiteral("Name:")));
  row->addWidget(cb_NameProg);
  row->addWidget(Label(QStringLiteral("In (ASI):")));
  row->addWidget(cb_InAsi);
  row->addWidget(rdg_PidEdit);
  row->addWidget(pids);
  row->addWidget(eit);
  row->addStretch();
  return row;
}

QGroupBox* Tfrm_CfgProg::BuildServiceGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Service ID "));
  txt_ServiceID = NewPidEdit(QStringLiteral("txt_ServiceID"), kServiceIdChars);
  // The service id is always decimal, whatever the PID radix.
  txt_ServiceID->OnKeyPress = [this](char16_t& key) { txt_ServiceIDKeyPress(key); };
  // This replaces both the key handler and the character filter that NewPidEdit installed; leaving
  // either in place would let hexadecimal letters through.
  txt_ServiceID->setCharacterFilter([](char16_t key) { return PidKeyAccepted(key, PidRadix::Decimal); });
  txt_ServiceID->OnExit = [this] { txt_PidPmtExit(); };
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(Label(QStringLiteral("SID :")));
  layout->addWidget(txt_ServiceID);
  return group;
}

QGroupBox* Tfrm_CfgProg::BuildPmtGroup() {
  auto* group = new QGroupBox(QStringLiteral(" PID PMT "));
  txt_PidPmt = NewPidEdit(QStringLiteral("txt_PidPmt"), kPidFieldChars);
  // Leaving the PMT field warns when its text lies outside the PID range for the current radix.
  txt_PidPmt->OnExit = [this] { txt_PidPmtExit(); };
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(Label(QStringLiteral("Out :")));
  layout->addWidget(txt_PidPmt);
  return group;
}

QGroupBox* Tfrm_CfgProg::BuildPmtFlagGroup() {
  auto* group = new QGroupBox(QStringLiteral(" PMT "));
  ckb_genPMT = new QCheckBox(QStringLiteral("Generate PMT"));
  // On by default; lst_ProgsClick overwrites it from the stored program.
  ckb_genPMT->setChecked(true);
  (new QHBoxLayout(group))->addWidget(ckb_genPMT);
  return group;
}

QGroupBox* Tfrm_CfgProg::BuildPcrGroup() {
  // Reuses the two-row grid of a stream group and puts the Adjust box on row 2 across both
  // columns; the cast holds because BuildStreamGroup installs a QGridLayout.
  QGroupBox* group = BuildStreamGroup(QStringLiteral(" PID PCR "), pcr, QStringLiteral("Pcr"));
  ckb_Pcr = new QCheckBox(QStringLiteral(" Adjust"));
  ckb_Pcr->setChecked(true);
  static_cast<QGridLayout*>(group->layout())->addWidget(ckb_Pcr, 2, 0, 1, 2);
  return group;
}

// Makes In and Out edits named txt_Pid<base>In and txt_Pid<base>Out on rows 0 and 1 of a grid,
// leaving row 2 for the caller's type combo, subtitle button or Adjust box.
QGroupBox* Tfrm_CfgProg::BuildStreamGroup(const QString& caption, StreamPidFields& fields, const QString& baseName) {
  auto* group = new QGroupBox(caption);
  fields.in = NewPidEdit(QStringLiteral("txt_Pid%1In").arg(baseName), kPidFieldChars);
  fields.out = NewPidEdit(QStringLiteral("txt_Pid%1Out").arg(baseName), kPidFieldChars);
  // The lambda captures a copy of the filled-in pointer pair rather than the reference to fields.
  const StreamPidFields stream = fields;
  // Every stream group's In field, not only video, runs this handler for Rep Out mirroring.
  fields.in->OnChange = [this, stream] { txt_PidVidInChange(stream); };
  // Out fields warn when they are left holding text outside the PID range.
  fields.out->OnExit = [this, out = fields.out] { txt_PidOutExit(*out); };
  auto* layout = new QGridLayout(group);
  layout->addWidget(Label(QStringLiteral("In:")), 0, 0);
  layout->addWidget(fields.in, 0, 1);
  layout->addWidget(Label(QStringLiteral("Out:")), 1, 0);
  layout->addWidget(fields.out, 1, 1);
  return group;
}

QLayout* Tfrm_CfgProg::BuildStreamRows() {
  auto* rows = new QGridLayout;
  // Adds a Type label and combo on row 2 of a stream group's grid.
  auto withType = [](QGroupBox* group, ui::ListCombo* combo) {
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(Label(QStringLiteral("Type:")), 2, 0);
    grid->addWidget(combo, 2, 1);
    return group;
  };
  cb_VidType = NewTypeCombo(QStringLiteral("cb_VidType"), StreamKind::Video);
  // Grid row 0 holds video in column 0 and audio 1 to 4 in columns 1 to 4; row 1 holds the data
  // groups.
  rows->addWidget(withType(BuildStreamGroup(QStringLiteral(" PID Video "), video, QStringLiteral("Vid")), cb_VidType), 0, 0);

  const std::array<QString, kAudioStreams> audioCaptions{QStringLiteral(" PID Audio1 "), QStringLiteral(" PID Audio2 "),
                                                         QStringLiteral(" PID Audio3 "), QStringLiteral(" PID Audio4")};
  for (int j = 0; j < kAudioStreams; ++j) {
    cb_AudType[j] = NewTypeCombo(QStringLiteral("cb_Aud%1Type").arg(j + 1), StreamKind::Audio);
    QGroupBox* group = BuildStreamGroup(audioCaptions[j], audio[j], QStringLiteral("Aud%1").arg(j + 1));
    rows->addWidget(withType(group, cb_AudType[j]), 0, j + 1);
  }

  const std::array<QString, kDataStreams> dataCaptions{QStringLiteral(" PID Data1"), QStringLiteral(" PID Data2 ")};
  for (int j = 0; j < kDataStreams; ++j) {
    QGroupBox* group = BuildStreamGroup(dataCaptions[j], data[j], QStringLiteral("Data%1").arg(j + 1));
    // Data groups get a subtitle button instead of a type combo; its click opens the descriptor
    // editor for that data stream index.
    auto* button = new ui::PictureButton(ui::Picture::None, QStringLiteral("..."), QString());
    button->setObjectName(QStringLiteral("bt_Sub%1").arg(j + 1));
    button->setAccessibleName(QStringLiteral("Subtitle of data %1").arg(j + 1));
    button->setFixedSize(kSubtitleButtonSide, kSubtitleButtonSide);
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(Label(QStringLiteral("Subtitle:")), 2, 0);
    grid->addWidget(button, 2, 1, Qt::AlignLeft);
    rows->addWidget(group, 1, j);
    (j == 0 ? bt_Sub1 : bt_Sub2) = button;
  }
  // Bound after the loop, once both button pointers have been assigned.
  bt_Sub1->OnClick = [this] { bt_Sub1Click(); };
  bt_Sub2->OnClick = [this] { bt_Sub2Click(); };
  return rows;
}

QLayout* Tfrm_CfgProg::BuildCommandColumn() {
  bt_Ok = NewCommandButton(ui::Picture::Ok, "Ok", "Insert item into Programs", "bt_Ok");
  bt_Delete = NewCommandButton(ui::Picture::Delete, "Delete", "Delete item of list", "bt_Delete");
  bt_Clear = NewCommandButton(ui::Picture::Clear, "Clear", "Delete all data of list", "bt_Clear");
  bt_Exit = NewCommandButton(ui::Picture::Exit, "Exit", "Exit ", "bt_Exit");
  bt_Ok->OnClick = [this] { bt_OkClick(); };
  bt_Delete->OnClick = [this] { bt_DeleteClick(); };
  bt_Clear->OnClick = [this] { bt_ClearClick(); };
  bt_Exit->OnClick = [this] { bt_ExitClick(); };

  auto* column = new QVBoxLayout;
  for (auto* button : {bt_Ok, bt_Delete, bt_Clear, bt_Exit}) column->addWidget(button);
  column->addStretch();
  return column;
}

QGroupBox* Tfrm_CfgProg::BuildTableGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Data Views "));
  group->setObjectName(QStringLiteral("grp_ViewTransp"));
  lst_Progs = new ui::ReportView;
  lst_Progs->setObjectName(QStringLiteral("lst_Progs"));
  // Each shared column definition is copied into the view's format while its width is added to the
  // total.
  std::array<ui::ReportColumn, kProgramTableColumns> columns{};
  int width = 0;
  for (int i = 0; i < kProgramTableColumns; ++i) {
    const TableColumn& c = kProgramColumns[i];
    columns[i] = {c.caption.data(), c.width, c.alignment == CellAlignment::Left ? Qt::AlignLeft : Qt::AlignHCenter};
    width += c.width;
  }
  lst_Progs->setColumns(columns);
  lst_Progs->setGridLines(true);
  lst_Progs->horizontalHeader()->setSectionsClickable(false);  // column clicks neither sort nor select
  // Example: column widths 40, 100 and 60 give 200, so the view is 200 plus twice the frame width
  // plus 20 pixels wide.
  lst_Progs->setFixedSize(width + lst_Progs->frameWidth() * 2 + 20, kTableHeight);
  lst_Progs->OnClick = [this] { lst_ProgsClick(); };
  // A click on the row already selected loads it again (the list raises OnClick only when the
  // selection changes); loading twice is harmless.
  connect(lst_Progs, &QAbstractItemView::clicked, this, [this] { lst_ProgsClick(); });
  (new QVBoxLayout(group))->addWidget(lst_Progs);
  return group;
}

// Both filters call Radix() when a key arrives, so switching the radio buttons changes which
// characters are accepted without rebuilding the edits.
ui::Edit* Tfrm_CfgProg::NewPidEdit(const QString& name, int typingLimit) {
  auto* edit = new ui::Edit;
  edit->setObjectName(name);
  edit->setTypingLimit(typingLimit);
  edit->setFixedWidth(kProgramPidEditWidth);
  edit->OnKeyPress = [this](char16_t& key) { txt_FreqKeyPress(key); };
  edit->setCharacterFilter([this](char16_t key) { return PidKeyAccepted(key, Radix()); });
  return edit;
}

// Lists the comboText of each kStreamTypeCodes entry of this kind, in table order. EntryChoices
// stores the combo index as the type and lst_ProgsClick sets that index back, so this order
// defines the stored numbers.
ui::ListCombo* Tfrm_CfgProg::NewTypeCombo(const QString& name, StreamKind kind) {
  auto* combo = new ui::ListCombo;
  combo->setObjectName(name);
  QStringList items;
  for (const StreamTypeCode& code : kStreamTypeCodes)
    if (code.kind == kind) items << QString::fromUtf8(code.comboText.data(), static_cast<qsizetype>(code.comboText.size()));
  combo->setItems(items);
  combo->setItemIndex(0);  // the type shown is the type stored, from the first commit on
  return combo;
}

// Hexadecimal only when that radio is checked, otherwise decimal.
PidRadix Tfrm_CfgProg::Radix() const {
  return rdg_PidEditHexa->isChecked() ? PidRadix::Hexadecimal : PidRadix::Decimal;
}

// Names come from the main window only when it provides the callback. A record that already holds
// programs is shown at once and locks the radix. Delete and Clear are enabled here even when the
// record is empty.
void Tfrm_CfgProg::FormShow() {
  if (mainWindow_.programNames) cb_NameProg->setItems(mainWindow_.programNames());
  if (cb_NameProg->count() > 0) cb_NameProg->setItemIndex(0);
  if (cfg_.A.ProgramCount > 0) {
    RebuildTable();
    rdg_PidEdit->setEnabled(false);
  }
  bt_Delete->setEnabled(true);
  bt_Clear->setEnabled(true);
}

// Key handler of every edit made by NewPidEdit; the radix in force at that keystroke decides.
void Tfrm_CfgProg::txt_FreqKeyPress(char16_t& key) {
  if (!PidKeyAccepted(key, Radix())) key = 0;
}

void Tfrm_CfgProg::txt_ServiceIDKeyPress(char16_t& key) {
  if (!PidKeyAccepted(key, PidRadix::Decimal)) key = 0;
}

// Out edits are left alone unless Rep Out is ticked.
void Tfrm_CfgProg::txt_PidVidInChange(const StreamPidFields& stream) {
  if (ckb_Duplicate->isChecked()) stream.out->setText(stream.in->text());
}

void Tfrm_CfgProg::txt_PidPmtExit() { txt_PidOutExit(*txt_PidPmt); }

// Only warns; the field keeps its text.
void Tfrm_CfgProg::txt_PidOutExit(const ui::Edit& field) {
  if (PidTextNeedsRangeWarning(field.text().toStdString(), Radix())) ShowFormMessage(kPidRangeWarning);
}

// The name, input, radix, Generate PMT and PCR Adjust controls keep their state. Subtitle choices
// pending for an uncommitted name are dropped here too.
void Tfrm_CfgProg::ClearEntryFields() {
  ckb_Present->setChecked(false);
  ckb_Schedule->setChecked(false);
  txt_ServiceID->clear();
  txt_PidPmt->clear();
  for (const StreamPidFields* stream : {&pcr, &video, &audio[0], &audio[1], &audio[2], &audio[3], &data[0], &data[1]}) {
    stream->in->clear();
    stream->out->clear();
  }
  cb_VidType->setItemIndex(0);
  for (ui::ListCombo* combo : cb_AudType) combo->setItemIndex(0);
  pendingSubtitles_ = {};
}

// Sending is enabled in the main window only when the record holds programs and the callback
// exists; the dialog then closes with accept.
void Tfrm_CfgProg::bt_ExitClick() {
  if (cfg_.A.ProgramCount > 0 && mainWindow_.enableSend) mainWindow_.enableSend();
  accept();
}

void Tfrm_CfgProg::bt_Sub1Click() { EditSubtitle(0); }

void Tfrm_CfgProg::bt_Sub2Click() { EditSubtitle(1); }

// Opens the subtitle editor for data stream 0 or 1 of the program named in the combo.
void Tfrm_CfgProg::EditSubtitle(int dataStream) {
  // Without a name, or at a position past the record's slots, there is no data stream to edit.
  const int position = cb_NameProg->itemIndex();
  if (position < 0 || position >= kMaxPrograms) return;
  // A stored program of that name is edited in place, wherever it sits. For a name not yet
  // committed the form keeps the choice, starting from the slot the commit would write.
  const ProgramSlot target = FindProgramSlot();
  if (target.found) {
    // The record is edited directly, so the change stands even if Ok is never pressed.
    EditSubtitleDescriptor(this, cfg_.A.Programs[target.slot].Data[dataStream]);
    return;
  }
  // One pending copy per data stream; once it exists, later edits start from it rather than from
  // the record.
  std::optional<DataStream>& pending = pendingSubtitles_[dataStream];
  // With all 100 slots taken the commit will refuse the name, and there is no slot to start from.
  if (!pending)
    pending = target.slot < kMaxPrograms ? cfg_.A.Programs[target.slot].Data[dataStream] : DataStream{};
  EditSubtitleDescriptor(this, *pending);
}
