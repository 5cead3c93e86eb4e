// The settings record of a terminal on real files.
#include <gtest/gtest.h>

#include <vector>

#include "install/SettingsOverride.h"
#include "platform/Files.h"
#include "windows/PlatformTestSupport.h"

namespace eapack {
namespace {

using test::TTempFolder;

std::vector<std::uint8_t> ReadAll(const std::string &path) {
  TWinFile file(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.GetSize()));
  file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

void WriteAll(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  ForceDirectories(ExtractFileDir(path));
  TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
  file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

TEST(SettingsOverrideFile, MakesTheConfigFolderAndTheDefaultRecord) {
  TTempFolder temp;
  const std::string terminal = temp / "MT4";
  std::string settings = "1";
  OverrideSettings(settings, terminal);
  EXPECT_EQ(settings, "1       "); // lengthened in place
  const auto bytes = ReadAll(terminal + "\\config\\experts.ini");
  TSettingsRecord expected = DefaultSettingsRecord();
  expected[4] = 1;
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(SettingsFilePath(terminal + "\\"), terminal + "\\config\\experts.ini");
}

TEST(SettingsOverrideFile, ReadOnlyLongerFileIsRewrittenTo292Bytes) {
  TTempFolder temp;
  const std::string path = temp / "MT4\\config\\experts.ini";
  std::vector<std::uint8_t> old(500, 0x33);
  WriteAll(path, old);
  SetFileAttributesW(AnsiToWide(path).c_str(), FILE_ATTRIBUTE_READONLY);
  std::string settings = "        ";
  OverrideSettings(settings, temp / "MT4");
  EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>(kSettingsRecordSize, 0x33));
  EXPECT_FALSE(FileAttributes(path).value_or(0) & kAttributeReadOnly);
}

TEST(SettingsOverrideFile, ShortFileIsCompletedFromTheDefault) {
  TTempFolder temp;
  const std::string path = temp / "MT4\\config\\experts.ini";
  WriteAll(path, std::vector<std::uint8_t>(100, 0x55));
  std::string settings = "0";
  OverrideSettings(settings, temp / "MT4");
  const auto bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), kSettingsRecordSize);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[99], 0x55);
  EXPECT_EQ(bytes[100], 0);
}

TEST(SettingsOverrideFile, FileHeldByTheTerminalIsAnError) {
  TTempFolder temp;
  const std::string path = temp / "MT4\\config\\experts.ini";
  WriteAll(path, std::vector<std::uint8_t>(292, 1));
  TWinFile held(path, TFileAccess::ReadWrite, kShareNone, TFileCreation::OpenExisting);
  std::string settings = "1";
  EXPECT_THROW(OverrideSettings(settings, temp / "MT4"), EFileError);
}

} // namespace
} // namespace eapack
