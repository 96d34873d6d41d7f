/*
 * Builds the dialog that gives a COM port number a serial device, and runs it end to end. The
 * constructor fills a combo with COM1 up to COM`kComPortCount` and a list with one line per
 * device, and wires the combo so each change reruns ShowMapping, which reads the stored mappings
 * to say what the chosen port leads to now. AssignSerialDevice lists the devices, shows the dialog
 * modally, and on Ok maps the chosen port to the chosen device, showing a message for any result
 * other than Mapped.
 */
#include "shell/QR7714_Ports.h"

#include <QLabel>
#include <QListWidget>
#include <utility>

#include "link/SerialPort.h"
#include "ui/Dialogs.h"
#include "ui/FixedDialog.h"
#include "ui/ListBox.h"
#include "ui/ListCombo.h"
#include "ui/PictureButton.h"

namespace {

// The device's path, followed by " -> " and the path it leads to when `leadsTo` is not empty.
QString DeviceLine(const SerialDevice& device) {
  QString line = QString::fromStdString(device.path.string());
  if (!device.leadsTo.empty()) line += " -> " + QString::fromStdString(device.leadsTo.string());
  return line;
}

}  // namespace

Tfrm_Ports::Tfrm_Ports(std::vector<SerialDevice> devices, std::vector<ComMapping> mappings, int port, QWidget* parent)
    : QDialog(parent, ui::kFixedDialogFlags), devices_(std::move(devices)), mappings_(std::move(mappings)) {
  ui::SetUpFixedDialog(*this, kClientWidth, kClientHeight);

  auto* portLabel = new QLabel("Port:", this);
  portLabel->setGeometry(8, 12, 40, 20);
  cmb_Port = new ui::ListCombo(this);
  cmb_Port->setGeometry(52, 8, 80, 24);
  QStringList names;
  for (int n = 1; n <= kComPortCount; ++n) names << QString("COM%1").arg(n);
  cmb_Port->setItems(names);
  lbl_Mapping = new QLabel(this);
  lbl_Mapping->setGeometry(144, 12, kClientWidth - 152, 20);
  auto* devicesLabel = new QLabel("Serial devices:", this);
  devicesLabel->setGeometry(8, 40, kClientWidth - 16, 20);
  lst_Devices = new ui::ListBox(this);
  lst_Devices->setGeometry(8, 62, kClientWidth - 16, kClientHeight - 62 - 56);
  for (const SerialDevice& device : devices_) lst_Devices->addItem(DeviceLine(device));
  // The first device starts selected, so Ok without a click still picks one; with no devices
  // ChosenDevice stays empty.
  if (!devices_.empty()) lst_Devices->setCurrentRow(0);

  bt_Ok = new ui::PictureButton(ui::Picture::Ok, "Ok", QString(), this);
  bt_Ok->place(kClientWidth / 2 - 89, kClientHeight - 48, 81, 41);
  bt_Ok->OnClick = [this] { accept(); };
  bt_Cancel = new ui::PictureButton(ui::Picture::Cancel, "Cancel", QString(), this);
  bt_Cancel->place(kClientWidth / 2 + 8, kClientHeight - 48, 81, 41);
  bt_Cancel->OnClick = [this] { reject(); };
  ui::SetDefaultButton(*this, *bt_Ok);

  // ShowMapping is also called directly below, so the label is filled even when setting the index
  // emits no change.
  connect(cmb_Port, &QComboBox::currentIndexChanged, this, [this] { ShowMapping(); });
  // Index is port minus one, e.g. port 3 selects index 2; a port outside 1..kComPortCount falls
  // back to index 0, COM1.
  cmb_Port->setItemIndex(port >= 1 && port <= kComPortCount ? port - 1 : 0);
  ShowMapping();
}

// The combo's index is 0-based and ports are 1-based: index 2 gives COM3.
int Tfrm_Ports::ChosenPort() const { return cmb_Port->itemIndex() + 1; }

std::filesystem::path Tfrm_Ports::ChosenDevice() const {
  const int row = lst_Devices->currentRow();
  // currentRow is -1 with nothing selected, and the range check also covers a row past `devices_`;
  // both give an empty path.
  return row >= 0 && row < static_cast<int>(devices_.size()) ? devices_[row].path : std::filesystem::path();
}

void Tfrm_Ports::ShowMapping() {
  const int port = ChosenPort();
  QString text = "not mapped";
  // Every mapping is visited, so when several name the port the last one sets the text; none
  // leaves "not mapped".
  for (const ComMapping& mapping : mappings_) {
    if (mapping.port != port) continue;
    const QString target = QString::fromStdString(mapping.target.string());
    switch (mapping.kind) {
      case ComEntryKind::Link: text = "now " + target; break;
      case ComEntryKind::DanglingLink: text = "now " + target + " (missing)"; break;
      case ComEntryKind::NotALink: text = "not a link: it cannot be changed here"; break;
    }
  }
  lbl_Mapping->setText(text);
}

void AssignSerialDevice(QWidget* owner, const std::filesystem::path& devRoot, const std::filesystem::path& configDir,
                        int port) {
  std::vector<SerialDevice> devices = ListSerialDevices(devRoot);
  if (devices.empty()) {
    ui::MessageBox("No serial devices found.", ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  Tfrm_Ports form(std::move(devices), ListComMappings(configDir), port, owner);
  // Cancel or closing the dialog maps nothing.
  if (ui::ShowModal(form) != QDialog::Accepted) return;
  const std::filesystem::path device = form.ChosenDevice();
  if (device.empty()) return;
  // MapResultText below is given the same directory, port and device as this call.
  const MapResult result = MapComPort(configDir, form.ChosenPort(), device, false);
  if (result.status != MapStatus::Mapped)
    ui::MessageBox(QString::fromStdString(MapResultText(result, configDir, form.ChosenPort(), device)), ui::kAppCaption,
                   ui::kMbExclamation);
}
