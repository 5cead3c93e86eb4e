// The settings record of a terminal on real files.
#include <gtest/gtest.h>

#include <vector>

#include "install/SettingsOverride.h"
#include "platform/Files.h"
#include "windows/TestFiles.h"

namespace eapack {
namespace {

using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;

TEST(SettingsOverrideFile, MakesTheConfigFolderAndTheDefaultRecord) {
  TTempFolder temp;
  const std::string terminal = temp / "MT4";
  // OverrideSettings pads the caller's string with blanks to eight characters, and its "1" sets
  // byte 4 of the record, as the expected bytes show.
  std::string settings = "1";
  OverrideSettings(settings, terminal);
  EXPECT_EQ(settings, "1       "); // lengthened in place
  // With no config folder for the terminal, both the folder and experts.ini are made, holding the
  // default record with only byte 4 changed.
  const auto bytes = ReadBytes(terminal + "\\config\\experts.ini");
  TSettingsRecord expected = DefaultSettingsRecord();
  expected[4] = 1;
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
  // A terminal path given with its trailing backslash yields no doubled separator.
  EXPECT_EQ(SettingsFilePath(terminal + "\\"), terminal + "\\config\\experts.ini");
}

TEST(SettingsOverrideFile, ReadOnlyLongerFileIsRewrittenTo292Bytes) {
  TTempFolder temp;
  const std::string path = temp / "MT4\\config\\experts.ini";
  std::vector<std::uint8_t> old(500, 0x33);
  WriteBytes(path, old);
  SetFileAttributesW(Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY);
  // All blanks change no byte: the 500 bytes of 0x33 are cut to the record size of 292 and keep
  // their value, and the read-only attribute is cleared.
  std::string settings = "        ";
  OverrideSettings(settings, temp / "MT4");
  EXPECT_EQ(ReadBytes(path), std::vector<std::uint8_t>(kSettingsRecordSize, 0x33));
  EXPECT_FALSE(FileAttributes(path).value_or(0) & kAttributeReadOnly);
}

TEST(SettingsOverrideFile, ShortFileIsCompletedFromTheDefault) {
  TTempFolder temp;
  const std::string path = temp / "MT4\\config\\experts.ini";
  WriteBytes(path, std::vector<std::uint8_t>(100, 0x55));
  std::string settings = "0";
  OverrideSettings(settings, temp / "MT4");
  const auto bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), kSettingsRecordSize);
  // Of the 100 old bytes only byte 4 changes, to 0 from the "0"; bytes from 100 on come from the
  // default record.
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[99], 0x55);
  EXPECT_EQ(bytes[100], 0);
}

TEST(SettingsOverrideFile, FileHeldByTheTerminalIsAnError) {
  TTempFolder temp;
  const std::string path = temp / "MT4\\config\\experts.ini";
  WriteBytes(path, std::vector<std::uint8_t>(292, 1));
  // Opened with no sharing, as a running terminal holds it, the file makes the override throw
  // instead of being skipped.
  TWinFile held(path, TFileAccess::ReadWrite, kShareNone, TFileCreation::OpenExisting);
  std::string settings = "1";
  EXPECT_THROW(OverrideSettings(settings, temp / "MT4"), EFileError);
}

} // namespace
} // namespace eapack
