#include "link/PortDevices.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "config/EscapedText.h"
#include "link/SerialPort.h"

namespace fs = std::filesystem;

namespace {

// The digits at the end of a device name ("ttyUSB10" -> "10"); empty when it ends otherwise.
std::string_view TrailingDigits(std::string_view name) {
  return name.substr(name.find_last_not_of("0123456789") + 1);  // npos + 1: all digits
}

// Orders names by the number they end in, so ttyUSB2 comes before ttyUSB10. The digits are compared
// as text, not converted: a name may end in more digits than any integer holds.
bool NumberOrder(const std::string& a, const std::string& b) {
  const auto significant = [](std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
  };
  const std::string_view x = significant(TrailingDigits(a));
  const std::string_view y = significant(TrailingDigits(b));
  if (x.size() != y.size()) return x.size() < y.size();
  if (x != y) return x < y;
  return a < b;  // ttyUSB1 and ttyUSB01: one order every time
}

bool IsSerialConsoleName(const std::string& name) { return name.rfind("ttyS", 0) == 0; }

// A name as the listing and the messages print it.
std::string Printed(const fs::path& name) { return EscapedText(name.string(), "\\"); }

// Escaping leaves a name as it is unless the name holds a control character.
bool HoldsControlCharacter(const fs::path& name) { return EscapedText(name.string()) != name.string(); }

// Calls `visit` with each entry of `folder`, none when it cannot be read. A folder that fails while
// it is read ends the visit early instead of throwing.
template <typename Visit>
void ForEachEntry(const fs::path& folder, Visit visit) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) visit(*it);
}

// The entries of `folder` whose names start with `prefix` and end in a number, in number order.
std::vector<fs::path> NumberedEntries(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  ForEachEntry(folder, [&](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() && !TrailingDigits(name).empty())
      found.push_back(entry.path());
  });
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return NumberOrder(a.filename().string(), b.filename().string());
  });
  return found;
}

}  // namespace

std::vector<SerialDevice> ListSerialDevices(const fs::path& devRoot) {
  std::vector<SerialDevice> devices;
  const fs::path byId = devRoot / "serial" / "by-id";
  ForEachEntry(byId, [&](const fs::directory_entry& entry) {
    std::error_code linkEc;
    const fs::path target = fs::read_symlink(entry.path(), linkEc);
    const fs::path leadsTo = linkEc ? fs::path() : (byId / target).lexically_normal();
    if (!IsSerialConsoleName(leadsTo.filename().string())) devices.push_back({entry.path(), leadsTo});
  });
  std::sort(devices.begin(), devices.end(),
            [](const SerialDevice& a, const SerialDevice& b) { return a.path.filename() < b.path.filename(); });
  for (const char* prefix : {"ttyUSB", "ttyACM"})
    for (const fs::path& path : NumberedEntries(devRoot, prefix)) devices.push_back({path, {}});
  return devices;
}

std::vector<ComMapping> ListComMappings(const fs::path& configDir) {
  std::vector<ComMapping> mappings;
  for (int port = 1; port <= kComPortCount; ++port) {
    const fs::path entry = ComEntryPath(configDir, port);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (!fs::exists(status)) continue;
    if (!fs::is_symlink(status)) {
      mappings.push_back({port, ComEntryKind::NotALink, {}});
      continue;
    }
    const bool leadsSomewhere = fs::exists(entry, ec);
    mappings.push_back({port, leadsSomewhere ? ComEntryKind::Link : ComEntryKind::DanglingLink,
                        fs::read_symlink(entry, ec)});
  }
  return mappings;
}

std::string SerialDeviceLine(const SerialDevice& device) {
  return Printed(device.path) + (device.leadsTo.empty() ? "" : " -> " + Printed(device.leadsTo));
}

std::string ComMappingLine(const ComMapping& mapping) {
  const std::string name = ComPortName(mapping.port);
  switch (mapping.kind) {
    case ComEntryKind::Link: return name + " -> " + Printed(mapping.target);
    case ComEntryKind::DanglingLink: return name + " -> " + Printed(mapping.target) + " (missing)";
    case ComEntryKind::NotALink: break;
  }
  return name + " is no link (left alone)";
}

std::optional<int> ComPortNumber(std::string_view name) {
  static_assert(kComPortCount <= 9, "one digit names every port");
  if (name.size() != 4) return std::nullopt;
  const std::string prefix(name.substr(0, 3));
  const bool com = std::equal(prefix.begin(), prefix.end(), "COM",
                              [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  const char digit = name[3];
  if (!com || digit < '1' || digit > '0' + kComPortCount) return std::nullopt;
  return digit - '0';
}

MapResult MapComPort(const fs::path& configDir, int port, const fs::path& device, bool allowMissing) {
  if (HoldsControlCharacter(device)) return {MapStatus::ControlCharacter};
  const fs::path entry = ComEntryPath(configDir, port);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(entry, ec);  // a dangling symlink exists too
  if (fs::exists(status) && !fs::is_symlink(status)) return {MapStatus::NotALink};
  const fs::path target = fs::absolute(device, ec);
  if (ec) return {MapStatus::Failed, ec.value()};
  if (!allowMissing && !fs::exists(target, ec)) return {MapStatus::DeviceMissing};

  // A new link beside the old one, renamed over it.
  const fs::path fresh = configDir / ("." + ComPortName(port) + ".new-" + std::to_string(::getpid()));
  ::unlink(fresh.c_str());
  if (::symlink(target.c_str(), fresh.c_str()) != 0) return {MapStatus::Failed, errno};
  if (::rename(fresh.c_str(), entry.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh.c_str());
    return {MapStatus::Failed, error};
  }
  return {MapStatus::Mapped};
}

MapResult UnmapComPort(const fs::path& configDir, int port) {
  const fs::path entry = ComEntryPath(configDir, port);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(entry, ec);  // a dangling symlink exists too
  if (!fs::exists(status)) return {MapStatus::NothingToRemove};
  if (!fs::is_symlink(status)) return {MapStatus::NotALink};
  if (::unlink(entry.c_str()) != 0) return {MapStatus::Failed, errno};
  return {MapStatus::Removed};
}

std::string MapResultText(const MapResult& result, const fs::path& configDir, int port, const fs::path& device) {
  const std::string name = ComPortName(port);
  std::error_code ec;
  const std::string target = fs::absolute(device, ec).string();
  switch (result.status) {
    case MapStatus::Mapped:
      return name + " -> " + target;
    case MapStatus::Removed:
      return name + " is no longer mapped";
    case MapStatus::NothingToRemove:
      return name + " is not mapped";
    case MapStatus::NotALink:
      return ComEntryPath(configDir, port).string() + " is not a link; it is left as it is";
    case MapStatus::DeviceMissing:
      return target + " does not exist";
    case MapStatus::ControlCharacter:
      return Printed(target) + ": a device name may not hold control characters";
    case MapStatus::Failed:
      break;
  }
  return ComEntryPath(configDir, port).string() + ": " + std::strerror(result.error);
}
