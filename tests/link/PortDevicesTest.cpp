// The serial devices offered for a COM port, on a fake device folder, and the Config/COMn links that
// map them.

#include <gtest/gtest.h>

#include <cerrno>

#include "FakeDevices.h"
#include "FileTestSupport.h"
#include "link/PortDevices.h"

namespace {

namespace fs = std::filesystem;

// A throwaway device folder and Config folder live inside one temporary folder. The member paths
// are derived from temp, so temp has to be declared first.
class PortDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(devRoot);
    fs::create_directories(configDir);
  }

  TempDir temp;
  fs::path devRoot = temp.path() / "dev";
  fs::path configDir = temp.path() / "Config";
};

// The by-id links come first, each paired with the device it resolves to. The plain devices follow
// with an empty leadsTo, ttyUSB2 before ttyUSB10, and no console entry.
TEST_F(PortDevicesTest, ByIdNamesComeFirstAndTheConsoleNever) {
  const FakeDevices dev(devRoot);
  std::vector<std::pair<fs::path, fs::path>> listed;
  // Comparing pairs checks the order, the names and the resolved targets in one step.
  for (const SerialDevice& d : ListSerialDevices(devRoot)) listed.emplace_back(d.path, d.leadsTo);
  const std::vector<std::pair<fs::path, fs::path>> expected = {
      {dev.ById(FakeDevices::kArduinoName), devRoot / "ttyACM0"},
      {dev.ById(FakeDevices::kFtdiName), devRoot / "ttyUSB0"},
      {devRoot / "ttyUSB0", {}},
      {devRoot / "ttyUSB2", {}},
      {devRoot / "ttyUSB10", {}},
      {devRoot / "ttyACM0", {}},
  };
  EXPECT_EQ(listed, expected);
}

// Names come from any folder: numbers longer than any integer, leading zeros and names that merely
// end in digits are ordered by their digits, without converting them.
TEST_F(PortDevicesTest, NumbersOfAnyLengthAreOrderedWithoutConversion) {
  // 18446744073709551616 is 2^64, one past the largest 64-bit value, so converting it would
  // overflow. "ttyUSB" and "ttyUSBx" end in no digits and are left out of the listing.
  const char* names[] = {"ttyUSB99999999999999999999", "ttyUSB18446744073709551616", "ttyUSB10", "ttyUSB007",
                         "ttyUSB2", "ttyUSB0", "ttyUSB", "ttyUSBx"};
  // Empty regular files stand in for the devices, and the listing accepts them by name.
  for (const char* name : names) WriteBytes(devRoot / name, std::vector<uint8_t>{});
  std::vector<fs::path> listed;
  for (const SerialDevice& d : ListSerialDevices(devRoot)) listed.push_back(d.path.filename());
  // ttyUSB007 sorts by the value 7, between 2 and 10. The two 20-digit numbers have the same
  // length and are compared digit by digit.
  const std::vector<fs::path> expected = {"ttyUSB0", "ttyUSB2", "ttyUSB007", "ttyUSB10", "ttyUSB18446744073709551616",
                                          "ttyUSB99999999999999999999"};
  EXPECT_EQ(listed, expected);
}

// Every name the listing prints is escaped: a line break or an escape sequence in a device name or a
// link's target cannot start a line of its own or drive the terminal.
TEST_F(PortDevicesTest, ListedNamesAreEscaped) {
  struct Case {
    const char* what;
    std::string line;
    std::string expected;
  };
  // A target that, printed raw, would add a second line faking a COM1 mapping.
  const fs::path forged = "/dev/null\nCOM1 -> /etc/passwd";
  const Case cases[] = {
      {"a by-id name", SerialDeviceLine({"/dev/serial/by-id/usb-A\n-port0", "/dev/ttyUSB0"}),
       "/dev/serial/by-id/usb-A\\u000a-port0 -> /dev/ttyUSB0"},
      {"a device", SerialDeviceLine({"/dev/ttyUSB\x1b[2J1", {}}), "/dev/ttyUSB\\u001b[2J1"},
      {"a by-id link's target", SerialDeviceLine({"/dev/serial/by-id/a", "/dev/tty\xc2\x9b" "1"}),
       "/dev/serial/by-id/a -> /dev/tty\\u009b1"},
      {"a backslash", SerialDeviceLine({"/dev/ttyUSB\\u000a", {}}), "/dev/ttyUSB\\\\u000a"},
      {"a plain mapping", ComMappingLine({2, ComEntryKind::Link, "/dev/ttyUSB0"}), "COM2 -> /dev/ttyUSB0"},
      {"a forged mapping", ComMappingLine({9, ComEntryKind::DanglingLink, forged}),
       "COM9 -> /dev/null\\u000aCOM1 -> /etc/passwd (missing)"},
      {"an entry that is no link", ComMappingLine({5, ComEntryKind::NotALink, {}}), "COM5 is no link (left alone)"},
      {"a name that is not UTF-8", SerialDeviceLine({"/dev/ttyUSB\xe9", {}}), "/dev/ttyUSB\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.line, c.expected);
  }
}

// The console is still dropped when it is reached through a by-id name, which the check tells by
// the target's file name.
TEST_F(PortDevicesTest, AByIdNameForTheConsoleIsNotOfferedEither) {
  const FakeDevices dev(devRoot);
  fs::create_symlink("../../ttyS0", dev.ById("platform-serial8250-port0"));
  for (const SerialDevice& d : ListSerialDevices(devRoot)) EXPECT_NE(d.leadsTo.filename(), "ttyS0") << d.path;
}

// An empty device folder and a missing one both give an empty list rather than an error.
TEST_F(PortDevicesTest, AMachineWithoutAdaptersListsNothing) {
  EXPECT_TRUE(ListSerialDevices(devRoot).empty());
  EXPECT_TRUE(ListSerialDevices(temp.path() / "no-such-folder").empty());
}

// COM10 is outside the tool's ports and is ignored. COM2 is dangling because the fake tree has no
// ttyUSB7. COM5 is a regular file and is reported as no link. The mappings come back ordered by
// port.
TEST_F(PortDevicesTest, MappingsSayWhereEachLinkLeadsAndMarkTheDanglingOnes) {
  const FakeDevices dev(devRoot);
  fs::create_symlink(devRoot / "ttyUSB0", configDir / "COM1");
  fs::create_symlink(devRoot / "ttyUSB7", configDir / "COM2");
  WriteBytes(configDir / "COM5", std::vector<uint8_t>{1});
  fs::create_symlink(devRoot / "ttyUSB0", configDir / "COM10");  // no port of the tool

  const std::vector<ComMapping> mappings = ListComMappings(configDir);
  ASSERT_EQ(mappings.size(), 3u);
  EXPECT_EQ(mappings[0].port, 1);
  EXPECT_EQ(mappings[0].kind, ComEntryKind::Link);
  EXPECT_EQ(mappings[0].target, devRoot / "ttyUSB0");
  EXPECT_EQ(mappings[1].port, 2);
  EXPECT_EQ(mappings[1].kind, ComEntryKind::DanglingLink);
  EXPECT_EQ(mappings[1].target, devRoot / "ttyUSB7");
  EXPECT_EQ(mappings[2].port, 5);
  EXPECT_EQ(mappings[2].kind, ComEntryKind::NotALink);
}

// Only COM1 to COM9 are accepted, in any letter case. COM0, COM10, a missing number or prefix,
// other letters and the empty name give no port.
TEST_F(PortDevicesTest, PortNamesAreCom1ToCom9) {
  for (const auto& [name, port] : std::vector<std::pair<const char*, std::optional<int>>>{
           {"COM1", 1}, {"com9", 9}, {"Com3", 3}, {"COM0", {}}, {"COM10", {}}, {"COM", {}}, {"3", {}},
           {"COMa", {}}, {"TTY1", {}}, {"", {}}})
    EXPECT_EQ(ComPortNumber(name), port) << name;
}

// Each case starts from COM3 as `before` describes it, maps (or removes) and looks at what is there.
TEST_F(PortDevicesTest, MapMakesReplacesAndRemovesOnlyLinks) {
  const FakeDevices dev(devRoot);
  enum class Before { Nothing, Link, DanglingLink, RegularFile, Folder };
  struct Case {
    const char* what;
    Before before;
    std::optional<fs::path> device;  // nullopt: remove
    bool allowMissing;
    MapStatus status;
    std::optional<fs::path> linkAfter;  // what COM3 holds afterwards; nullopt: no link there
  };
  const fs::path usb0 = devRoot / "ttyUSB0";
  const fs::path byId = dev.ById(FakeDevices::kFtdiName);
  const fs::path gone = devRoot / "ttyUSB9";
  // A refused mapping leaves whatever link was there before. Control characters are refused even
  // when missing devices are allowed. The console can be mapped when named explicitly, though it
  // is never listed. A regular file or a folder at COM3 is never replaced or removed.
  const Case cases[] = {
      {"a new mapping", Before::Nothing, byId, false, MapStatus::Mapped, byId},
      {"a mapping replaced", Before::Link, devRoot / "ttyACM0", false, MapStatus::Mapped, devRoot / "ttyACM0"},
      {"a dangling mapping replaced", Before::DanglingLink, usb0, false, MapStatus::Mapped, usb0},
      {"a missing device refused", Before::Link, gone, false, MapStatus::DeviceMissing, usb0},
      {"a missing device allowed", Before::Nothing, gone, true, MapStatus::Mapped, gone},
      {"the console when named", Before::Nothing, devRoot / "ttyS0", false, MapStatus::Mapped, devRoot / "ttyS0"},
      {"a line break refused", Before::Link, "/dev/null\nCOM1 -> /etc/passwd", true, MapStatus::ControlCharacter, usb0},
      {"an escape refused", Before::Nothing, devRoot / "tty\x1b[2J", true, MapStatus::ControlCharacter, std::nullopt},
      {"a C1 control refused", Before::Nothing, devRoot / "tty\xc2\x85", true, MapStatus::ControlCharacter, std::nullopt},
      {"a DEL refused", Before::DanglingLink, devRoot / "tty\x7f", true, MapStatus::ControlCharacter, gone},
      {"a name in another script", Before::Nothing, devRoot / "ttyÜSB0", true, MapStatus::Mapped, devRoot / "ttyÜSB0"},
      {"a file is never replaced", Before::RegularFile, usb0, false, MapStatus::NotALink, std::nullopt},
      {"a folder is never replaced", Before::Folder, usb0, false, MapStatus::NotALink, std::nullopt},
      {"a mapping removed", Before::Link, std::nullopt, false, MapStatus::Removed, std::nullopt},
      {"a dangling mapping removed", Before::DanglingLink, std::nullopt, false, MapStatus::Removed, std::nullopt},
      {"nothing to remove", Before::Nothing, std::nullopt, false, MapStatus::NothingToRemove, std::nullopt},
      {"a file is never removed", Before::RegularFile, std::nullopt, false, MapStatus::NotALink, std::nullopt},
  };
  const fs::path com3 = configDir / "COM3";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all clears whatever the previous case left at COM3, a folder included, so each case
    // starts only from its own Before.
    fs::remove_all(com3);
    switch (c.before) {
      case Before::Nothing: break;
      case Before::Link: fs::create_symlink(usb0, com3); break;
      case Before::DanglingLink: fs::create_symlink(gone, com3); break;
      case Before::RegularFile: WriteBytes(com3, std::vector<uint8_t>{7}); break;
      case Before::Folder: fs::create_directory(com3); break;
    }
    const MapResult result =
        c.device ? MapComPort(configDir, 3, *c.device, c.allowMissing) : UnmapComPort(configDir, 3);
    EXPECT_EQ(result.status, c.status);
    if (c.linkAfter) {
      ASSERT_TRUE(fs::is_symlink(com3));
      // read_symlink gives the target exactly as stored, so this checks the path that was written,
      // not a resolved one.
      EXPECT_EQ(fs::read_symlink(com3), *c.linkAfter);
    } else {
      EXPECT_FALSE(fs::is_symlink(com3));
    }
    if (c.before == Before::RegularFile) {
      EXPECT_EQ(ReadBytes(com3), std::vector<uint8_t>{7});
    }
    if (c.before == Before::Folder) {
      EXPECT_TRUE(fs::is_directory(com3));
    }
    // Nothing else is left in the folder (no half-made link).
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(configDir)) ++entries;
    // symlink_status counts a dangling link as present. The folder must hold exactly COM3 or
    // nothing, so no staged temporary entry may be left after a success or a refusal.
    EXPECT_EQ(entries, fs::exists(fs::symlink_status(com3)) ? 1u : 0u);
  }
}

// The Config folder does not exist, so creating the link fails with ENOENT. The text names the
// entry's path, followed by the system's wording of the error.
TEST_F(PortDevicesTest, AFolderThatRefusesTheLinkSaysWhy) {
  const FakeDevices dev(devRoot);
  const fs::path missingFolder = temp.path() / "no-config";
  const MapResult result = MapComPort(missingFolder, 2, devRoot / "ttyUSB0", false);
  EXPECT_EQ(result.status, MapStatus::Failed);
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(MapResultText(result, missingFolder, 2, devRoot / "ttyUSB0"),
            (missingFolder / "COM2").string() + ": No such file or directory");
}

TEST_F(PortDevicesTest, ResultsReadAsSentences) {
  const fs::path usb0 = devRoot / "ttyUSB0";
  struct Case {
    MapStatus status;
    std::string text;
  };
  const Case cases[] = {
      {MapStatus::Mapped, "COM4 -> " + usb0.string()},
      {MapStatus::Removed, "COM4 is no longer mapped"},
      {MapStatus::NothingToRemove, "COM4 is not mapped"},
      {MapStatus::NotALink, (configDir / "COM4").string() + " is not a link; it is left as it is"},
      {MapStatus::DeviceMissing, usb0.string() + " does not exist"},
  };
  // Each result is built from its status alone. The text depends only on the status, the folder,
  // the port and the device.
  for (const Case& c : cases) EXPECT_EQ(MapResultText({c.status}, configDir, 4, usb0), c.text);
  EXPECT_EQ(MapResultText({MapStatus::ControlCharacter}, configDir, 4, "/dev/tty\n1"),
            "/dev/tty\\u000a1: a device name may not hold control characters");
}

}  // namespace
