#pragma once
// The serial devices a user can give a COM port, and the Config/COMn links that give them. The
// device folder is a parameter: /dev in use, a fake tree in tests.
//
// /dev/ttyS* is never listed: on many machines the first is the console, and an open there would
// upset it. It can still be mapped when the user names it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SerialDevice {
  std::filesystem::path path;     // <devRoot>/serial/by-id/NAME, <devRoot>/ttyUSBn or <devRoot>/ttyACMn
  std::filesystem::path leadsTo;  // for a by-id name, the device it points to; empty otherwise
};

// The by-id names first (ttyUSB numbers change between plug-ins, these do not), by name; then
// ttyUSB* and ttyACM* in number order. Nothing when the folder cannot be read.
std::vector<SerialDevice> ListSerialDevices(const std::filesystem::path& devRoot);

enum class ComEntryKind {
  Link,          // a symlink to something that is there
  DanglingLink,  // a symlink to nothing (an adapter unplugged, an emulator gone)
  NotALink,      // a file or folder someone put there: the tool never replaces it
};

struct ComMapping {
  int port = 0;
  ComEntryKind kind = ComEntryKind::Link;
  std::filesystem::path target;  // what the link holds; empty for NotALink
};

// The COMn entries of the Config folder, COM1 first; ports without an entry are left out.
std::vector<ComMapping> ListComMappings(const std::filesystem::path& configDir);

// The listing's lines for people. Names come from any folder, so their control characters (and
// backslashes) are escaped: no name can end its line or draw another one.
// "/dev/serial/by-id/usb-FTDI_FT232R_A100-if00-port0 -> /dev/ttyUSB0", "/dev/ttyACM0"
std::string SerialDeviceLine(const SerialDevice& device);
// "COM2 -> /dev/ttyUSB0", "COM2 -> /dev/ttyUSB7 (missing)", "COM5 is no link (left alone)"
std::string ComMappingLine(const ComMapping& mapping);

// "COM3" (any case) -> 3; nullopt for anything else or a number outside 1..kComPortCount.
std::optional<int> ComPortNumber(std::string_view name);

enum class MapStatus {
  Mapped,           // Config/COMn now leads to the device
  Removed,          // the link is gone
  NothingToRemove,  // there was no COMn entry
  NotALink,         // COMn is no symlink: left as it is
  DeviceMissing,    // the device does not exist (and was not allowed to be missing)
  ControlCharacter, // the device's name holds a control character: refused, nothing changed
  Failed,           // the folder refused the change; `error` says why
};

struct MapResult {
  MapStatus status = MapStatus::Mapped;
  int error = 0;  // errno when Failed
};

// Makes or replaces Config/COM<port> as a symlink to `device` (made absolute against the current
// folder). A device that does not exist is refused unless `allowMissing` (a by-id name mapped before
// the adapter is plugged in); so is a name with a control character, which no device has and which
// would print as more than a name. The replacement is atomic: COMn is never missing in between.
MapResult MapComPort(const std::filesystem::path& configDir, int port, const std::filesystem::path& device,
                     bool allowMissing);
// Removes the symlink Config/COM<port>.
MapResult UnmapComPort(const std::filesystem::path& configDir, int port);

// What a mapping change came to, for people: "COM2 -> /dev/ttyUSB0", "COM2 is not mapped", ...
std::string MapResultText(const MapResult& result, const std::filesystem::path& configDir, int port,
                          const std::filesystem::path& device);
