/*
 * Checks where the configuration folder goes: ChooseConfigDir is tested as a pure rule over
 * hand-made ConfigPlace values, while ConfigPlaceOf and FolderWritable are tested against a real
 * temporary tree. The fixture saves HOME and XDG_CONFIG_HOME before each test and afterwards puts
 * them back, or unsets them, so a test that changes them leaves the process environment as it
 * found it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "config/AppPaths.h"

namespace {

namespace fs = std::filesystem;

// One row of the rule; an empty string stands for an unset variable, and `what` only labels a
// failure.
struct ConfigDirCase {
  const char* what;
  bool exeDirWritable;
  bool installed;
  const char* xdgConfigHome;
  const char* home;
  const char* expected;
};

class ConfigDirRule : public testing::TestWithParam<ConfigDirCase> {};

TEST_P(ConfigDirRule, ChoosesTheFolder) {
  const ConfigDirCase& c = GetParam();
  // The executable folder is /opt/mux/bin in every row, which is why the fallback rows expect
  // /opt/mux/bin/Config.
  const ConfigPlace place{"/opt/mux/bin", c.exeDirWritable, c.installed, c.xdgConfigHome, c.home};
  EXPECT_EQ(ChooseConfigDir(place), fs::path(c.expected)) << c.what;
}

// Read together: a writable folder that is not installed wins over XDG; otherwise an absolute
// XDG_CONFIG_HOME is used, then HOME/.config; an installed copy uses HOME even when its folder is
// writable; with no home at all the executable folder is used even though it cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigDirRule,
    testing::Values(
        ConfigDirCase{"build tree or portable copy", true, false, "/home/u/.xdg", "/home/u", "/opt/mux/bin/Config"},
        ConfigDirCase{"read-only folder, XDG_CONFIG_HOME set", false, false, "/home/u/.xdg", "/home/u",
                      "/home/u/.xdg/qr7710-config"},
        ConfigDirCase{"read-only folder, XDG_CONFIG_HOME unset", false, false, "", "/home/u",
                      "/home/u/.config/qr7710-config"},
        ConfigDirCase{"a relative XDG_CONFIG_HOME is ignored", false, false, "xdg", "/home/u",
                      "/home/u/.config/qr7710-config"},
        ConfigDirCase{"installed in a prefix the user may write", true, true, "", "/home/u",
                      "/home/u/.config/qr7710-config"},
        ConfigDirCase{"no home folder at all", false, false, "", "", "/opt/mux/bin/Config"}));

class ConfigPlaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("qr-apppaths-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "bin");
    SaveVariable("HOME", savedHome_);
    SaveVariable("XDG_CONFIG_HOME", savedXdg_);
  }
  void TearDown() override {
    RestoreVariable("HOME", savedHome_);
    RestoreVariable("XDG_CONFIG_HOME", savedXdg_);
    // Owner permissions go back first, since AReadOnlyFolderIsNotWritable takes write access away
    // from bin.
    fs::permissions(dir_ / "bin", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static void SaveVariable(const char* name, std::optional<std::string>& saved) {
    // An unset variable leaves `saved` empty, so RestoreVariable unsets it again.
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void RestoreVariable(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
      ::setenv(name, saved->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  fs::path dir_;
  std::optional<std::string> savedHome_;
  std::optional<std::string> savedXdg_;
};

TEST_F(ConfigPlaceTest, ReadsTheEnvironmentAndTheInstalledLayout) {
  ::setenv("HOME", (dir_ / "home").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ConfigPlace place = ConfigPlaceOf(dir_ / "bin");
  EXPECT_EQ(place.home, (dir_ / "home").string());
  EXPECT_EQ(place.xdgConfigHome, "");
  EXPECT_FALSE(place.installed);

  ::setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
  // A desktop file under share/applications beside bin is what turns `installed` on.
  fs::create_directories(dir_ / "share/applications");
  std::ofstream(dir_ / "share/applications/qr7710-config.desktop") << "[Desktop Entry]\n";
  place = ConfigPlaceOf(dir_ / "bin");
  EXPECT_EQ(place.xdgConfigHome, (dir_ / "xdg").string());
  EXPECT_TRUE(place.installed);
}

TEST_F(ConfigPlaceTest, ProbesWhetherTheFolderIsWritable) {
  EXPECT_TRUE(FolderWritable(dir_ / "bin"));
  EXPECT_FALSE(FolderWritable(dir_ / "missing"));
}

TEST_F(ConfigPlaceTest, AReadOnlyFolderIsNotWritable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::permissions(dir_ / "bin", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_FALSE(FolderWritable(dir_ / "bin"));
}

TEST(AppPaths, TheFilesLiveInTheChosenFolder) {
  const AppPaths paths = PathsWithConfigDir("/opt/mux/bin", "/home/u/.config/qr7710-config");
  EXPECT_EQ(paths.exeDir, fs::path("/opt/mux/bin"));
  for (const fs::path& file : {paths.imageToSend, paths.imageReadBack, paths.portFile})
    EXPECT_EQ(file.parent_path(), fs::path("/home/u/.config/qr7710-config")) << file;
}

}  // namespace
