// qrmux ports and map: the serial devices present and the Config/COMn links that give them to a port.

#include <iostream>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "config/AppPaths.h"
#include "link/PortDevices.h"
#include "link/SerialPort.h"

namespace {

// Default for --dev-root, which only ports declares; map takes its DEVICE word as given.
constexpr const char* kDeviceFolder = "/dev";

// One struct serves both commands, and each Declare function registers only the options its
// command reads, so map never changes devRoot and ports never sets remove or allowMissing.
struct PortArguments {
  std::vector<std::string> words;
  std::string devRoot = kDeviceFolder;
  bool remove = false;
  bool allowMissing = false;
};

int RunPorts(const PortArguments& args) {
  if (!args.words.empty()) return UsageError("ports", "takes no argument");

  const std::vector<SerialDevice> devices = ListSerialDevices(args.devRoot);
  std::cout << "Serial devices:\n";
  if (devices.empty()) std::cout << "  none\n";
  for (const SerialDevice& device : devices) std::cout << "  " << SerialDeviceLine(device) << '\n';
  const std::filesystem::path configDir = PathsOfRunningExecutable().configDir;
  const std::vector<ComMapping> mappings = ListComMappings(configDir);
  std::cout << "COM ports mapped in " << configDir.string() << ":\n";
  if (mappings.empty()) std::cout << "  none\n";
  for (const ComMapping& mapping : mappings) std::cout << "  " << ComMappingLine(mapping) << '\n';
  return kExitOk;
}

int RunMap(const PortArguments& args) {
  const bool remove = args.remove;
  // --remove takes COMn alone and a mapping takes COMn and DEVICE: "map COM3 /dev/ttyUSB0" has two
  // words and passes, while "map --remove COM3 /dev/ttyUSB0" is refused.
  if (args.words.size() != (remove ? 1u : 2u))
    return UsageError("map", remove ? "give COMn alone with --remove" : "give COMn and DEVICE");
  const auto port = ComPortNumber(args.words[0]);
  if (!port) return UsageError("map", "the port is COM1 to COM" + std::to_string(kComPortCount));

  // WorkingPaths has already printed why the Config folder could not be made, so only the exit
  // code is left to return.
  const auto paths = WorkingPaths();
  if (!paths) return kExitFailure;
  // A removal has no DEVICE word; the empty path is still passed to MapResultText.
  const std::filesystem::path device = remove ? "" : args.words[1];
  const MapResult result = remove ? UnmapComPort(paths->configDir, *port)
                                  : MapComPort(paths->configDir, *port, device, args.allowMissing);
  const std::string text = MapResultText(result, paths->configDir, *port, device);
  // The statuses that reach the break share the stderr line and the failure exit below;
  // DeviceMissing also fails, but its message adds the --allow-missing hint.
  switch (result.status) {
    case MapStatus::Mapped:
    case MapStatus::Removed:
    case MapStatus::NothingToRemove:
      std::cout << text << '\n';
      return kExitOk;
    case MapStatus::DeviceMissing:
      std::cerr << text << " (--allow-missing maps it all the same)\n";
      return kExitFailure;
    case MapStatus::NotALink:
    case MapStatus::ControlCharacter:
    case MapStatus::Failed:
      break;
  }
  std::cerr << text << '\n';
  return kExitFailure;
}

}  // namespace

CommandRun DeclarePorts(CommandLine& line) {
  // The closure holds the shared_ptr, so the struct whose fields were handed to the CommandLine
  // declarations stays alive until the command runs.
  auto args = std::make_shared<PortArguments>();
  line.Words(args->words);
  line.Text("--dev-root", args->devRoot);
  return [args] { return RunPorts(*args); };
}

CommandRun DeclareMap(CommandLine& line) {
  auto args = std::make_shared<PortArguments>();
  line.Words(args->words);
  line.Flag("--remove", args->remove);
  line.Flag("--allow-missing", args->allowMissing);
  return [args] { return RunMap(*args); };
}
