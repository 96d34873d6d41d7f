#pragma once
// A folder that stands in for /dev on a machine with two USB serial adapters plugged in: by-id names
// for both, ttyUSB0, ttyUSB2, ttyUSB10 and ttyACM0 (regular files standing for the devices), and a
// console ttyS0 that must never be offered.

#include <filesystem>

struct FakeDevices {
  static constexpr const char* kFtdiName = "usb-FTDI_FT232R_A100-if00-port0";  // -> ttyUSB0
  static constexpr const char* kArduinoName = "usb-Arduino_Uno_8593-if00";     // -> ttyACM0

  // Builds the tree in `root`, made when missing.
  explicit FakeDevices(const std::filesystem::path& root);

  std::filesystem::path root;
  std::filesystem::path ById(const char* name) const { return root / "serial" / "by-id" / name; }
};
