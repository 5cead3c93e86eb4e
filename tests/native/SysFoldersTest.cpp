/*
 * Tests SysFolderInfo, which maps a folder kind to where its path comes from and to the value name
 * to look up. Two helpers are tested as well: one turns a boot-folder value into a drive string,
 * the other takes the drive from a folder path.
 */
#include <gtest/gtest.h>

#include "install/SysFolders.h"

namespace eapack {
namespace {

TEST(SysFolders, KindsNameTheirSourceAndValue) {
  const struct {
    int kind;
    TSysFolderSource source;
    const char *value;
  } cases[] = {
      {0, TSysFolderSource::UserShell, "Desktop"},
      {2, TSysFolderSource::UserShell, "Programs"},
      {19, TSysFolderSource::UserShell, "Local AppData"},
      {22, TSysFolderSource::UserShell, "Administrative Tools"},
      {23, TSysFolderSource::WindowsFolder, ""},
      {24, TSysFolderSource::SystemFolder, ""},
      {25, TSysFolderSource::TempFolder, ""},
      {26, TSysFolderSource::SystemDrive, ""},
      {27, TSysFolderSource::BootFolder, "BootDir"},
      {28, TSysFolderSource::MachineSetting, "ProgramFilesDir"},
      {33, TSysFolderSource::MachineSetting, "WallPaperDir"},
      {34, TSysFolderSource::CommonShell, "Common Administrative Tools"},
      {38, TSysFolderSource::CommonShell, "Common Programs"},
      {44, TSysFolderSource::CommonShell, "CommonVideo"},
      {45, TSysFolderSource::None, ""},
      {127, TSysFolderSource::None, ""},
      {128, TSysFolderSource::UserShell, "Desktop"}, // only the low seven bits count
      {130, TSysFolderSource::UserShell, "Programs"},
      {156, TSysFolderSource::MachineSetting, "ProgramFilesDir"},
      {173, TSysFolderSource::None, ""},
  };
  // Only the low seven bits pick the entry. 156 is 128 + 28 and reads like 28. 173 is 128 + 45
  // and, like every kind from 45 to 127, has no source.
  for (const auto &c : cases) {
    const TSysFolderInfo info = SysFolderInfo(static_cast<TSysFolderKind>(c.kind));
    EXPECT_EQ(info.Source, c.source) << c.kind;
    EXPECT_STREQ(info.ValueName, c.value) << c.kind;
  }
}

TEST(SysFolders, BootFolderAndSystemDrive) {
  // An empty value gives C:. Exactly one trailing backslash is removed, so a value ending in two
  // keeps the other.
  EXPECT_EQ(BootFolderFromValue(""), "C:");
  EXPECT_EQ(BootFolderFromValue("D:\\"), "D:");
  EXPECT_EQ(BootFolderFromValue("D:\\\\"), "D:\\"); // one backslash removed
  EXPECT_EQ(BootFolderFromValue("E:"), "E:");
  EXPECT_EQ(SystemDriveOf("C:\\WINDOWS\\system32"), "C:");
  EXPECT_EQ(SystemDriveOf(""), "");
}

} // namespace
} // namespace eapack
