// The output panel of the main window: network name, stuffing mode, bit rate and its pacing,
// transport stream id.
#include <QGroupBox>
#include <QLabel>

#include "config/Pacing.h"
#include "shell/QR7714_Conf.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Fonts.h"
#include "ui/PictureButton.h"
#include "ui/RadioGroup.h"

namespace {

constexpr int kBitRateTypingLimit = 9;
constexpr int kTsidTypingLimit = 4;

// What the bit-rate field holds: digits, and "." or "," to group them.
bool IsBitRateCharacter(char16_t key) { return ui::IsDigitKey(key) || key == u'.' || key == u','; }

// The number fields take their characters from the filter; of the control keys only backspace edits
// them (Ctrl+V, Enter and the others are discarded).
void KeepBackspaceOfControlKeys(char16_t& key) {
  if (key < ui::kFirstPrintable && key != ui::kKeyBackspace) key = 0;
}

QLabel* PanelLabel(QWidget* parent, const QString& caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->move(left, top);
  label->adjustSize();
  return label;
}

ui::Edit* PanelEdit(QWidget* parent, int left, int top, int width, int height, int typingLimit) {
  auto* edit = new ui::Edit(parent);
  edit->setGeometry(left, top, width, height);
  edit->setTypingLimit(typingLimit);
  // The info-tip background of the output fields, while they take input; disabled, they keep the
  // style's disabled look, so typing before Connect is not invited.
  QPalette palette = edit->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, palette.color(group, QPalette::ToolTipBase));
    palette.setColor(group, QPalette::Text, palette.color(group, QPalette::ToolTipText));
  }
  edit->setPalette(palette);
  edit->setEnabled(false);
  return edit;
}

}  // namespace

void Tfrm_CfgMux::BuildOutputPanel(QWidget* client) {
  grp_Nit = new QGroupBox(" NIT - Network Information Table ", client);
  grp_Nit->setFont(ui::PanelCaptionFont());
  grp_Nit->setGeometry(4, 60, 249, 365);
  QWidget* panel = grp_Nit;
  const QFont form = ui::FormFont();

  lbl_NetName = PanelLabel(panel, "Network Name:", 8, 48);
  txt_NetName = PanelEdit(panel, 104, 40, 89, 24, kNameBytes);
  txt_NetName->setCp1252Only(true);
  txt_NetName->OnExit = [this] { txt_NetNameExit(); };

  rdg_Mode = new ui::RadioGroup(" Mode ", {"Byte", "Pack"}, 2, panel);
  rdg_Mode->setGeometry(104, 80, 105, 49);
  rdg_Mode->setItemIndex(kModeByte);

  lbl_BitRate = PanelLabel(panel, "Bit Rate:", 48, 150);
  txt_BitRate = PanelEdit(panel, 106, 142, 81, 23, kBitRateTypingLimit);
  txt_BitRate->OnKeyPress = KeepBackspaceOfControlKeys;
  txt_BitRate->setCharacterFilter(IsBitRateCharacter);
  txt_BitRate->OnExit = [this] { txt_BitRateExit(); };
  lbl_Bps = PanelLabel(panel, "(Bps)", 196, 146);

  lbl_TSID = PanelLabel(panel, "Transport Stream ID:", 10, 196);
  txt_TSID = PanelEdit(panel, 140, 190, 49, 23, kTsidTypingLimit);
  txt_TSID->OnKeyPress = KeepBackspaceOfControlKeys;
  txt_TSID->setCharacterFilter(ui::IsDigitKey);
  txt_TSID->OnExit = [this] { txt_TSIDExit(); };
  lbl_Dec = PanelLabel(panel, "(Dec)", 198, 194);

  bt_Corvane = new ui::PictureButton(ui::Picture::MakerLogo, QString(), QString(), panel);
  bt_Corvane->place(4, 232, 241, 129);
  bt_Corvane->setFocusPolicy(Qt::NoFocus);  // a picture without action
  bt_Corvane->setAccessibleName("Corvane logo");

  // The caption font is the group's; its contents use the form's font.
  for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(form);
  for (QLabel* label : {lbl_NetName, lbl_BitRate, lbl_Bps, lbl_TSID, lbl_Dec}) label->adjustSize();
}

bool Tfrm_CfgMux::txt_BitRateExit() {
  const bool byteMode = rdg_Mode->itemIndex() == kModeByte;
  const std::string text = txt_BitRate->text().toStdString();
  const int64_t rate = LeadingDecimal(text);
  if (text.empty() || rate == 0) return true;  // nothing to take over
  if (!BitRateAccepted(rate, byteMode)) {
    // A pacing that does not fit the device's 16-bit gaps would be sent wrapped: refuse the rate.
    ShowBitRateRange();
    return false;
  }
  txt_BitRate->setText(QString::number(EffectiveBitRate(static_cast<int32_t>(rate))));
  const Pacing pacing = PacingForBitRate(rate, byteMode);
  StoreOutputPacing(record_, pacing, rate);
  return true;
}

bool Tfrm_CfgMux::BitRateFieldRefuses() const {
  const int64_t rate = LeadingDecimal(txt_BitRate->text().toStdString());
  return rate != 0 && !BitRateAccepted(rate, rdg_Mode->itemIndex() == kModeByte);
}

void Tfrm_CfgMux::TakeOutputFields(MuxConfig& cfg) const {
  const bool byteMode = rdg_Mode->itemIndex() == kModeByte;
  const int64_t rate = LeadingDecimal(txt_BitRate->text().toStdString());
  if (rate != 0 && BitRateAccepted(rate, byteMode)) {
    const int32_t effective = EffectiveBitRate(static_cast<int32_t>(rate));
    const Pacing pacing = PacingForBitRate(rate, byteMode);
    StoreOutputPacing(cfg, pacing, effective);
  }
  cfg.A.TransportStreamId = static_cast<int16_t>(LeadingDecimal(txt_TSID->text().toStdString()));
}

void Tfrm_CfgMux::ShowBitRateRange() {
  const bool byteMode = rdg_Mode->itemIndex() == kModeByte;
  const BitRateRange range = AcceptedBitRateRange(byteMode);
  ui::MessageBox(QString("Bit rate out of range. In %1 mode enter a rate from %2 to %3 bit/s, please.")
                     .arg(byteMode ? "Byte" : "Pack")
                     .arg(range.lowest)
                     .arg(range.highest),
                 ui::kAppCaption, ui::kMbExclamation);
}

void Tfrm_CfgMux::txt_TSIDExit() {
  record_.A.TransportStreamId = static_cast<int16_t>(LeadingDecimal(txt_TSID->text().toStdString()));
}

void Tfrm_CfgMux::txt_NetNameExit() {
  // The name goes into the record when a program is committed in the program editor.
}
