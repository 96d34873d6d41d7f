#pragma once
// Config > Port > Assign device...: the serial devices present (by-id names first, since ttyUSB
// numbers change between plug-ins) and the COM port to give the chosen one, with what that port
// leads to now.

#include <QDialog>
#include <filesystem>
#include <vector>

#include "link/PortDevices.h"

class QLabel;
class QListWidget;
namespace ui {
class ListCombo;
class PictureButton;
}  // namespace ui

class Tfrm_Ports : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 520;
  static constexpr int kClientHeight = 300;

  // `port` (1..9) is chosen at first; any other value chooses COM1.
  Tfrm_Ports(std::vector<SerialDevice> devices, std::vector<ComMapping> mappings, int port, QWidget* parent = nullptr);

  int ChosenPort() const;
  // The selected device; empty while none is selected.
  std::filesystem::path ChosenDevice() const;

  ui::ListCombo* cmb_Port;
  QLabel* lbl_Mapping;  // where the chosen port leads now
  QListWidget* lst_Devices;
  ui::PictureButton* bt_Ok;
  ui::PictureButton* bt_Cancel;

 private:
  void ShowMapping();

  std::vector<SerialDevice> devices_;
  std::vector<ComMapping> mappings_;
};

// Runs the dialog over the devices under `devRoot` and the links of `configDir`, and maps the chosen
// device to the chosen port; says why when there is nothing to choose or the link cannot be made.
void AssignSerialDevice(QWidget* owner, const std::filesystem::path& devRoot, const std::filesystem::path& configDir,
                        int port);
