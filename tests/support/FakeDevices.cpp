/*
 * Creates the device names as regular files and two by-id symlinks with relative targets that
 * resolve inside `root`; create_symlink throws if the links already exist.
 */
#include "FakeDevices.h"

#include <fstream>

namespace fs = std::filesystem;

FakeDevices::FakeDevices(const fs::path& treeRoot) : root(treeRoot) {
  fs::create_directories(root / "serial" / "by-id");
  for (const char* device : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "tty0", "null"})
    std::ofstream(root / device) << "a device\n";
  fs::create_symlink("../../ttyUSB0", ById(kFtdiName));
  fs::create_symlink("../../ttyACM0", ById(kArduinoName));
}
