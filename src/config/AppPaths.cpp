/*
 * Works out where the Config folder lives and builds the file paths inside it.
 * PathsOfRunningExecutable reads the executable's folder from /proc/self/exe, ConfigPlaceOf
 * gathers the facts about that folder and the environment, ChooseConfigDir picks the folder from
 * those facts alone, and PathsWithConfigDir derives the three file paths under it. EnsureConfigDir
 * is called afterwards to create the folder.
 */
#include "config/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

// Checks run in order. For example, a writable exeDir that also counts as installed falls through,
// and with XDG_CONFIG_HOME set to /home/u/.cfg the result is /home/u/.cfg/qr7710-config.
std::filesystem::path ChooseConfigDir(const ConfigPlace& place) {
  if (place.exeDirWritable && !place.installed) return place.exeDir / "Config";
  // Only an absolute XDG_CONFIG_HOME counts; a relative one would follow the working folder.
  if (!place.xdgConfigHome.empty() && place.xdgConfigHome.front() == '/')
    return std::filesystem::path(place.xdgConfigHome) / kUserConfigFolderName;
  if (!place.home.empty()) return std::filesystem::path(place.home) / ".config" / kUserConfigFolderName;
  return place.exeDir / "Config";
}

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (home.empty()) {
    // Used only when HOME is unset or empty; the password entry's home folder stands in.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
  }
  return home;
}

}  // namespace

bool FolderWritable(const std::filesystem::path& dir) {
  std::error_code error;
  // Creating entries in a folder needs both write and search permission. The error_code overload
  // makes a missing or unreadable path give false instead of throwing.
  return std::filesystem::is_directory(dir, error) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

ConfigPlace ConfigPlaceOf(const std::filesystem::path& exeDir) {
  std::error_code error;
  ConfigPlace place;
  place.exeDir = exeDir;
  place.exeDirWritable = FolderWritable(exeDir);
  // An install lays the desktop entry in <prefix>/share beside <prefix>/bin; a build tree has none.
  place.installed = std::filesystem::exists(
      exeDir.parent_path() / "share" / "applications" / (std::string(kUserConfigFolderName) + ".desktop"), error);
  place.xdgConfigHome = EnvironmentValue("XDG_CONFIG_HOME");
  place.home = HomeFolder();
  return place;
}

AppPaths PathsWithConfigDir(const std::filesystem::path& exeDir, const std::filesystem::path& configDir) {
  AppPaths p;
  p.exeDir = exeDir;
  p.configDir = configDir;
  p.imageToSend = p.configDir / "CONF_QR7710-4.A$B";
  p.imageReadBack = p.configDir / "CONF_QR7710-4.C$D";
  p.portFile = p.configDir / "QR7710-4_CONFPORT.qr7";
  return p;
}

AppPaths PathsBeside(const std::filesystem::path& exeDir) { return PathsWithConfigDir(exeDir, exeDir / "Config"); }

AppPaths PathsOfRunningExecutable() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the working folder stands in. If that fails as well, current_path
  // returns an empty path.
  const std::filesystem::path exeDir = error ? std::filesystem::current_path(error) : exe.parent_path();
  return PathsWithConfigDir(exeDir, ChooseConfigDir(ConfigPlaceOf(exeDir)));
}

bool EnsureConfigDir(const AppPaths& paths) {
  std::error_code error;
  // Errors from creation are ignored; the directory check alone decides, so a folder that already
  // exists counts as success.
  std::filesystem::create_directories(paths.configDir, error);
  return std::filesystem::is_directory(paths.configDir, error);
}
