/*
 * Edits the subtitle fields of one data stream in a modal dialog. EditSubtitleDescriptor builds
 * the dialog, presets it from the stream when the stream's subtitle is enabled, shows it, and then
 * stores the dialog's choice into the stream. The enable box controls the combos, Ok and the data
 * type group, and the language-only type disables the subtitling type controls. Each combo's text,
 * up to its first blank, is mirrored into the label beside it, and Choice reads those labels
 * rather than the combos.
 */
#include "editors/Subtitle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/Cp1252.h"
#include "editors/CommandButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/NameText.h"
#include "ui/PictureButton.h"

namespace {

// Needs an editable combo, since lineEdit() returns null otherwise; both combos are made editable
// before this is connected.
void ShowFromStart(QComboBox& box) { box.lineEdit()->setCursorPosition(0); }

constexpr int kLabelWidth = 60;
constexpr int kComboWidth = 480;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Text before the first space. With no space indexOf returns -1 and left(-1) returns the whole
// text, so "eng English" gives "eng" and "eng" stays "eng".
QString UpToFirstBlank(const QString& text) { return text.left(text.indexOf(QLatin1Char(' '))); }

}  // namespace

Tfrm_Subtitle::Tfrm_Subtitle(QWidget* owner) : ui::FormDialog(owner, ui::EscapeKey::Closes) {
  setWindowTitle(ui::kAppCaption);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFont(ui::FormFont());

  auto* subtitle = new QGroupBox(QStringLiteral(" Subtitle "));
  subtitle->setObjectName(QStringLiteral("grp_Subtitle"));
  auto* inner = new QVBoxLayout(subtitle);
  auto* top = new QHBoxLayout;
  top->addWidget(BuildEnableGroup());
  top->addWidget(BuildDataTypeGroup());
  inner->addLayout(top);
  inner->addWidget(BuildLanguageGroup());

  auto* form = new QVBoxLayout(this);
  form->addWidget(subtitle);
  form->addWidget(BuildButtonGroup());
  form->setSizeConstraint(QLayout::SetFixedSize);
  // Runs the enable handler once so the controls start disabled, matching the unchecked box;
  // toggled is not emitted during construction.
  chk_SubtitleEnableClick();
  ShowComboStarts();
}

// Long items are shown from their first character (the code), not scrolled to their end: when the
// form opens or is preset, and whenever an item is picked.
void Tfrm_Subtitle::ShowComboStarts() {
  ShowFromStart(*cb_LanguageCode);
  ShowFromStart(*cb_SubtitleType);
}

QGroupBox* Tfrm_Subtitle::BuildEnableGroup() {
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("grp_SubtitleEnable"));
  chk_SubtitleEnable = new QCheckBox(QStringLiteral("Subtitle Enable"));
  // Preset's setChecked(true) changes the state and so also fires this, enabling the controls.
  connect(chk_SubtitleEnable, &QCheckBox::toggled, this, [this] { chk_SubtitleEnableClick(); });
  (new QHBoxLayout(group))->addWidget(chk_SubtitleEnable);
  return group;
}

QGroupBox* Tfrm_Subtitle::BuildDataTypeGroup() {
  rdg_DataType = new QGroupBox(QStringLiteral(" Data Type "));
  rdg_DataType->setObjectName(QStringLiteral("rdg_DataType"));
  rdg_DataTypeSubtitling = new QRadioButton(QStringLiteral("Subtitling (0x06)"));
  rdg_DataTypeLanguage = new QRadioButton(QStringLiteral("Language only (0x82)"));
  rdg_DataTypeSubtitling->setChecked(true);
  // Button ids are the stored data type values: 0 for subtitling and kLanguageOnlyDataType for
  // language only. DataTypeItem derives the same values from the checked radio.
  auto* buttons = new QButtonGroup(rdg_DataType);
  buttons->addButton(rdg_DataTypeSubtitling, 0);
  buttons->addButton(rdg_DataTypeLanguage, kLanguageOnlyDataType);
  // idToggled fires for both the unchecked and the checked button, so the filter runs the handler
  // once per switch.
  connect(buttons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) rdg_DataTypeClick();
  });
  auto* layout = new QHBoxLayout(rdg_DataType);
  layout->addWidget(rdg_DataTypeSubtitling);
  layout->addWidget(rdg_DataTypeLanguage);
  return rdg_DataType;
}

QGroupBox* Tfrm_Subtitle::BuildLanguageGroup() {
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("grp_LanguageCode"));

  lbl_LanguageCode = new QLabel(QStringLiteral("Language Code: "));
  lbl_Language = new QLabel;
  lbl_Language->setAlignment(Qt::AlignCenter);
  lbl_Language->setFixedWidth(kLabelWidth);
  lbl_Language->setFrameShape(QFrame::Panel);
  cb_LanguageCode = new QComboBox;
  cb_LanguageCode->setEditable(true);
  // Typed text is never added as an item; the label follows whatever text the edit holds.
  cb_LanguageCode->setInsertPolicy(QComboBox::NoInsert);
  cb_LanguageCode->setFixedWidth(kComboWidth);
  connect(cb_LanguageCode, &QComboBox::currentTextChanged, this, [this] { cb_LanguageCodeChange(); });
  connect(cb_LanguageCode, &QComboBox::currentIndexChanged, this, [this] { ShowFromStart(*cb_LanguageCode); });
  for (std::string_view item : kLanguageItems) cb_LanguageCode->addItem(Utf8(item));
  // Setting the initial row fires currentTextChanged, which fills lbl_Language.
  cb_LanguageCode->setCurrentIndex(kInitialLanguageRow);

  lbl_SubtitleType = new QLabel(QStringLiteral("Type: "));
  lbl_Subtitle = new QLabel;
  lbl_Subtitle->setAlignment(Qt::AlignCenter);
  lbl_Subtitle->setFixedWidth(kLabelWidth);
  lbl_Subtitle->setFrameShape(QFrame::Panel);
  cb_SubtitleType = new QComboBox;
  cb_SubtitleType->setEditable(true);
  cb_SubtitleType->setInsertPolicy(QComboBox::NoInsert);
  cb_SubtitleType->setFixedWidth(kComboWidth);
  connect(cb_SubtitleType, &QComboBox::currentTextChanged, this, [this] { cb_SubtitleTypeChange(); });
  connect(cb_SubtitleType, &QComboBox::currentIndexChanged, this, [this] { ShowFromStart(*cb_SubtitleType); });
  for (std::string_view item : kSubtitleTypeItems) cb_SubtitleType->addItem(Utf8(item));
  cb_SubtitleType->setCurrentIndex(kInitialSubtitleTypeRow);

  auto* grid = new QGridLayout(group);
  grid->addWidget(lbl_LanguageCode, 0, 0);
  grid->addWidget(lbl_Language, 0, 1);
  grid->addWidget(cb_LanguageCode, 0, 2);
  grid->addWidget(lbl_SubtitleType, 1, 0);
  grid->addWidget(lbl_Subtitle, 1, 1);
  grid->addWidget(cb_SubtitleType, 1, 2);
  return group;
}

QGroupBox* Tfrm_Subtitle::BuildButtonGroup() {
  auto* group = new QGroupBox;
  group->setObjectName(QStringLiteral("grp_Buttons"));
  bt_Ok = NewCommandButton(ui::Picture::Ok, "Ok", "Insert item into Programs", "bt_Ok");
  bt_Cancel = NewCommandButton(ui::Picture::Cancel, "Cancel", "Delete item of list", "bt_Cancel");
  auto* layout = new QHBoxLayout(group);
  layout->addStretch();
  for (ui::PictureButton* button : {bt_Ok, bt_Cancel}) {
    layout->addWidget(button);
  }
  // Neither button undoes anything: the state is stored however the dialog closes.
  bt_Ok->OnClick = [this] { accept(); };
  bt_Cancel->OnClick = [this] { reject(); };
  return group;
}

// Refreshes both labels from the combos' current text when the dialog is shown.
void Tfrm_Subtitle::FormShow() {
  cb_LanguageCodeChange();
  cb_SubtitleTypeChange();
}

void Tfrm_Subtitle::chk_SubtitleEnableClick() {
  const bool on = chk_SubtitleEnable->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{cb_LanguageCode, cb_SubtitleType, bt_Ok, rdg_DataType})
    control->setEnabled(on);
}

void Tfrm_Subtitle::rdg_DataTypeClick() {
  // Language-only streams carry no subtitling type, so its combo and labels are disabled for that
  // choice.
  const bool subtitling = DataTypeItem() != kLanguageOnlyDataType;
  for (QWidget* control : std::initializer_list<QWidget*>{cb_SubtitleType, lbl_SubtitleType, lbl_Subtitle})
    control->setEnabled(subtitling);
}

void Tfrm_Subtitle::cb_LanguageCodeChange() { lbl_Language->setText(UpToFirstBlank(cb_LanguageCode->currentText())); }

void Tfrm_Subtitle::cb_SubtitleTypeChange() { lbl_Subtitle->setText(UpToFirstBlank(cb_SubtitleType->currentText())); }

int Tfrm_Subtitle::DataTypeItem() const { return rdg_DataTypeLanguage->isChecked() ? kLanguageOnlyDataType : 0; }

// Called only for streams whose subtitle is enabled. A zero subtitling type disables the type
// combo and label instead of choosing a row. If setting the radio changes which one is checked,
// rdg_DataTypeClick runs and resets the type controls' enabled state from the data type.
void Tfrm_Subtitle::Preset(const DataStream& stream) {
  chk_SubtitleEnable->setChecked(true);
  cb_LanguageCode->setCurrentIndex(FindLanguageRow(FieldText(stream.LanguageCode, kLanguageLetters)));
  if (stream.SubtitlingType != 0) {
    cb_SubtitleType->setCurrentIndex(FindSubtitleTypeRow(SubtitleTypeText(stream.SubtitlingType)));
  } else {
    lbl_Subtitle->setEnabled(false);
    cb_SubtitleType->setEnabled(false);
  }
  (stream.Type == kLanguageOnlyDataType ? rdg_DataTypeLanguage : rdg_DataTypeSubtitling)->setChecked(true);
  ShowComboStarts();
}

// The language and type are read from the labels, so typed text counts only up to its first blank.
// The language is converted to Windows-1252; the type is taken as UTF-8.
SubtitleChoice Tfrm_Subtitle::Choice() const {
  return {chk_SubtitleEnable->isChecked(), DataTypeItem(), ui::Cp1252FromText(lbl_Language->text()),
          lbl_Subtitle->text().toStdString()};
}

// The dialog lives on the stack for this call only; StoreSubtitleChoice writes into the stream
// after ShowModal returns.
void EditSubtitleDescriptor(QWidget* owner, DataStream& stream) {
  Tfrm_Subtitle dialog(owner);
  if (stream.SubtitleEnabled != 0) dialog.Preset(stream);
  ui::ShowModal(dialog);
  StoreSubtitleChoice(stream, dialog.Choice());
}
