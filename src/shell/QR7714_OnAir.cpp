/*
 * Asks where the on-air check reads the output from: a capture file, or a network address with a
 * duration in seconds. The fields start from the OnAirSource passed in. ShowSourceKind enables
 * only the fields of the kind whose radio button is checked. Run accepts the dialog only after
 * FieldsValid has checked that kind's fields, and Choice reads the fields back into an
 * OnAirSource.
 */
#include "shell/QR7714_OnAir.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>
#include <tuple>

#include "shell/FileDialogs.h"
#include "ts/SourceAddress.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Fonts.h"
#include "ui/TabOrder.h"

namespace {

// The digit filter and this limit still allow 99999 to be typed, so SecondsFromText applies the
// kOnAirMaxSeconds bound itself.
constexpr int kSecondsDigits = 5;  // a day is 86400 s
// Shown as the placeholder and quoted in the empty-address message.
constexpr const char* kAddressExample = "udp://239.1.1.1:5000";

// Seconds from 1 to a day, in figures only.
std::optional<int> SecondsFromText(const QString& text) {
  bool number = false;
  const int seconds = text.toInt(&number);
  if (!number || seconds < 1 || seconds > kOnAirMaxSeconds) return std::nullopt;
  return seconds;
}

}  // namespace

// A single OnAirSource kept for the life of the process, default-constructed on first use; callers
// get a reference they can read or overwrite.
OnAirSource& OnAirSourceThisSession() {
  static OnAirSource last;
  return last;
}

Tfrm_OnAir::Tfrm_OnAir(QWidget* parent, const OnAirSource& last) : QDialog(parent) {
  setWindowTitle("On-air check");
  setFont(ui::FormFont());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("The output to check against this configuration, as Send would load it:", this));

  auto* grid = new QGridLayout;
  rb_File = new QRadioButton("Capture &file", this);
  txt_File = new QLineEdit(last.file, this);
  txt_File->setMinimumWidth(320);
  txt_File->setAccessibleName("Capture file");
  bt_Browse = new QPushButton("&Browse...", this);
  bt_Browse->setAutoDefault(false);  // focused, it still leaves Return to Run
  // Cancelling the file dialog leaves the typed path as it is.
  connect(bt_Browse, &QPushButton::clicked, this, [this] {
    const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Open, TsFileDialog("Capture of the output"));
    if (path) txt_File->setText(*path);
  });
  grid->addWidget(rb_File, 0, 0);
  grid->addWidget(txt_File, 0, 1, 1, 2);
  grid->addWidget(bt_Browse, 0, 3);

  rb_Network = new QRadioButton("&Network stream", this);
  txt_Address = new QLineEdit(last.address, this);
  txt_Address->setPlaceholderText(kAddressExample);
  txt_Address->setAccessibleName("Network address");
  grid->addWidget(rb_Network, 1, 0);
  grid->addWidget(txt_Address, 1, 1, 1, 3);

  lbl_Duration = new QLabel("&Duration (s)", this);
  txt_Duration = new ui::Edit(this);
  txt_Duration->setTypingLimit(kSecondsDigits);
  txt_Duration->setCharacterFilter(ui::IsDigitKey);
  txt_Duration->setText(QString::number(last.seconds));
  txt_Duration->setFixedWidth(80);
  txt_Duration->setAccessibleName("Duration in seconds");
  lbl_Duration->setBuddy(txt_Duration);
  grid->addWidget(lbl_Duration, 2, 0, Qt::AlignRight);
  grid->addWidget(txt_Duration, 2, 1, Qt::AlignLeft);
  layout->addLayout(grid);

  std::tie(bt_Run, bt_Cancel) = ui::AddButtonRow(this, layout, "Run", "Cancel");
  connect(bt_Run, &QPushButton::clicked, this, [this] { bt_RunClick(); });
  connect(bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  (last.live ? rb_Network : rb_File)->setChecked(true);
  // Connected after the initial check is set, so that check raises no toggle and ShowSourceKind is
  // called below to apply it; each switch toggles both buttons, calling it twice with the same
  // result.
  for (QRadioButton* kind : {rb_File, rb_Network})
    connect(kind, &QRadioButton::toggled, this, [this] { ShowSourceKind(); });
  ShowSourceKind();
  ui::SetTabOrder({rb_File, txt_File, bt_Browse, rb_Network, txt_Address, txt_Duration, bt_Run, bt_Cancel});
  (last.live ? txt_Address : txt_File)->setFocus();
}

void Tfrm_OnAir::ShowSourceKind() {
  const bool live = rb_Network->isChecked();
  txt_File->setEnabled(!live);
  bt_Browse->setEnabled(!live);
  for (QWidget* field : std::initializer_list<QWidget*>{txt_Address, lbl_Duration, txt_Duration})
    field->setEnabled(live);
}

// The address is trimmed but the file path is not; an invalid duration keeps OnAirSource's default
// seconds, so the result always holds a number.
OnAirSource Tfrm_OnAir::Choice() const {
  OnAirSource source;
  source.live = rb_Network->isChecked();
  source.file = txt_File->text();
  source.address = txt_Address->text().trimmed();
  source.seconds = SecondsFromText(txt_Duration->text()).value_or(source.seconds);
  return source;
}

// Returns false so FieldsValid can return a refusal in one statement, with focus left on the field
// at fault.
bool Tfrm_OnAir::Refuse(const QString& message, QWidget* field) {
  ui::MessageBox(message, ui::kAppCaption, ui::kMbExclamation);
  field->setFocus();
  return false;
}

// File mode checks only that the path names an existing file, since the duration is disabled
// there. Network mode needs a non-empty address that ParseSourceAddress accepts, then a duration
// SecondsFromText accepts, and it stops at the first that fails.
bool Tfrm_OnAir::FieldsValid() {
  if (!rb_Network->isChecked()) {
    const QString file = txt_File->text();
    if (file.isEmpty()) return Refuse("Choose the capture file, please.", txt_File);
    if (!QFileInfo(file).isFile()) return Refuse(QString("Capture file: %1 is not a file.").arg(file), txt_File);
    return true;
  }
  const QString address = txt_Address->text().trimmed();
  if (address.isEmpty())
    return Refuse(QString("Type the network address, as %1, please.").arg(kAddressExample), txt_Address);
  const SourceAddressParse parsed = ParseSourceAddress(address.toStdString());
  if (!parsed.address) return Refuse("Network address: " + QString::fromStdString(parsed.error) + ".", txt_Address);
  if (!SecondsFromText(txt_Duration->text()))
    return Refuse(QString("Duration takes whole seconds from 1 to %1.").arg(kOnAirMaxSeconds), txt_Duration);
  return true;
}

// Any refusal leaves the dialog open with focus on the failing field.
void Tfrm_OnAir::bt_RunClick() {
  if (FieldsValid()) accept();
}
