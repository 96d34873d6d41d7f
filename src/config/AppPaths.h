#pragma once
// The Config folder with the port file, the two image files, the transfer lock and the COMn links.
// It stays beside the executable for a build tree or a portable copy; an installed executable keeps
// it where Linux keeps a user's settings.

#include <filesystem>
#include <string>

struct AppPaths {
  std::filesystem::path exeDir;        // directory of the running executable
  std::filesystem::path configDir;     // the Config folder (see ChooseConfigDir)
  std::filesystem::path imageToSend;   // Config/CONF_QR7710-4.A$B
  std::filesystem::path imageReadBack; // Config/CONF_QR7710-4.C$D
  std::filesystem::path portFile;      // Config/QR7710-4_CONFPORT.qr7
};

// The folder's name under the user's configuration folder.
inline constexpr const char* kUserConfigFolderName = "qr7710-config";

// What decides where the Config folder is.
struct ConfigPlace {
  std::filesystem::path exeDir;
  bool exeDirWritable = false;  // the user may create files beside the executable
  bool installed = false;       // the executable sits in an installed prefix (its desktop entry beside)
  std::string xdgConfigHome;    // $XDG_CONFIG_HOME, empty when unset
  std::string home;             // the user's home folder
};

// exeDir/Config when that folder is writable and no installed prefix; otherwise
// $XDG_CONFIG_HOME/qr7710-config, or ~/.config/qr7710-config when XDG_CONFIG_HOME is unset or not
// absolute. Without any home folder the executable's folder is all there is.
std::filesystem::path ChooseConfigDir(const ConfigPlace& place);

// The facts of ChooseConfigDir for an executable in exeDir, from this process's user and environment.
ConfigPlace ConfigPlaceOf(const std::filesystem::path& exeDir);

// True when this process may create files in `dir` (false when it is missing or read-only).
bool FolderWritable(const std::filesystem::path& dir);

AppPaths PathsWithConfigDir(const std::filesystem::path& exeDir, const std::filesystem::path& configDir);
AppPaths PathsBeside(const std::filesystem::path& exeDir);

// Paths of the running executable (read from /proc/self/exe), its Config folder chosen by the rule above.
AppPaths PathsOfRunningExecutable();

// Creates the Config folder when it is missing; false when it cannot be made.
bool EnsureConfigDir(const AppPaths& paths);
