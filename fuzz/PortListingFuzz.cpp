// Any names a device folder and a Config folder can hold, listed as `qrmux ports` lists them and mapped
// as `qrmux map` maps them: no exception, no crash, and no printed line or map message that holds a
// control character (so no name can forge a line of the listing).
//
// The bytes are records separated by 0x00, each built in a scratch folder before the listing:
//   0x00-0x3F NAME            an entry NAME in the device folder
//   0x40-0x7F NAME/TARGET     a by-id link NAME to TARGET
//   0x80-0xBF P TARGET        the link COM(P % 9 + 1) to TARGET in the Config folder
//   0xC0-0xFF P DEVICE        map COM(P % 9 + 1) to DEVICE (missing devices allowed)

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // mkdtemp
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "link/PortDevices.h"
#include "link/SerialPort.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxRecords = 16;
constexpr std::size_t kMaxNameBytes = 255;  // what one folder entry's name may hold

// The scratch folders, made once and removed when the fuzzer ends.
struct ScratchFolders {
  ScratchFolders() {
    std::string pattern = (fs::temp_directory_path() / "qr-port-listing-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    devRoot = root / "dev";
    byId = devRoot / "serial" / "by-id";
    configDir = root / "Config";
    fs::create_directories(byId);
    fs::create_directories(configDir);
  }
  ~ScratchFolders() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Empties the folders for the next input: only what Build can have made is there, so it is removed
  // name by name, which is much quicker than removing and making the folders again.
  void Reset() {
    for (const fs::path& entry : made) ::unlink(entry.c_str());  // a folder stays: unlink refuses it
    made.clear();
    for (int port = 1; port <= kComPortCount; ++port) ::unlink(ComEntryPath(configDir, port).c_str());
  }

  fs::path root;
  fs::path devRoot;
  fs::path byId;
  fs::path configDir;
  std::vector<fs::path> made;  // the entries Build made in the device folders
};

// A folder entry's name from any bytes: no '/', not empty, not "." or "..".
std::string EntryName(std::string_view bytes) {
  std::string name(bytes.substr(0, kMaxNameBytes));
  for (char& c : name)
    if (c == '/') c = '_';
  if (name.empty() || name == "." || name == "..") name += '_';
  return name;
}

int PortOf(std::string_view rest) {
  return rest.empty() ? 1 : static_cast<unsigned char>(rest[0]) % kComPortCount + 1;
}

bool Printable(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool c1 = c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(line[i + 1]) >= 0x80;
    if (c < 0x20 || c == 0x7F || c1) return false;
  }
  return true;
}

void Build(ScratchFolders& folders, std::string_view record) {
  const auto kind = static_cast<unsigned char>(record[0]) >> 6;
  const std::string_view rest = record.substr(1);
  std::error_code ec;
  switch (kind) {
    case 0:  // the listing goes by names alone, so a link stands in for the device
      folders.made.push_back(folders.devRoot / EntryName(rest));
      fs::create_symlink("/dev/null", folders.made.back(), ec);
      break;
    case 1: {
      const std::size_t slash = rest.find('/');
      const std::string_view target = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      folders.made.push_back(folders.byId / EntryName(rest.substr(0, slash)));
      fs::create_symlink(std::string(target), folders.made.back(), ec);
      break;
    }
    case 2:
      fs::create_symlink(std::string(rest.substr(rest.empty() ? 0 : 1)), ComEntryPath(folders.configDir, PortOf(rest)),
                         ec);
      break;
    default: {
      const std::string device(rest.substr(rest.empty() ? 0 : 1));
      const MapResult result = MapComPort(folders.configDir, PortOf(rest), device, true);
      if (!Printable(MapResultText(result, folders.configDir, PortOf(rest), device))) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static ScratchFolders folders;
  folders.Reset();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t records = 0; !input.empty() && records < kMaxRecords; ++records) {
    const std::size_t end = input.find('\0');
    const std::string_view record = input.substr(0, end);
    if (!record.empty()) Build(folders, record);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  for (const SerialDevice& device : ListSerialDevices(folders.devRoot))
    if (!Printable(SerialDeviceLine(device))) __builtin_trap();
  for (const ComMapping& mapping : ListComMappings(folders.configDir))
    if (!Printable(ComMappingLine(mapping))) __builtin_trap();
  return 0;
}
