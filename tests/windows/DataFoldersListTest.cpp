// The listing of the user's terminal data folders, under an AppData folder of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/DataFolders.h"
#include "platform/Files.h"
#include "windows/PlatformTestSupport.h"

namespace eapack {
namespace {

using test::TRegistryOverride;
using test::TTempFolder;
using test::WriteText;

// The first three ids are written out of order, so the A1, B2, C3 result shows the list is sorted
// by name and not by the order the folders were made.
TEST(DataFoldersList, EveryFolderWithAnOriginInNameOrderHiddenAndSystemOnesToo) {
  TRegistryOverride registry;
  TTempFolder appData;
  // Points the AppData value at the test's temporary folder, so the listing looks under it.
  TRegistryOverride::SetString(HKEY_CURRENT_USER,
                               L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                               L"AppData", Utf8ToWide(appData.Path()));
  const std::string root = appData / kDataFoldersRoot;
  for (const char *id : {"C3", "A1", "B2", "D4"}) {
    ForceDirectories(root + "\\" + id);
    if (std::string(id) != "D4") // a folder without an origin file is no data folder
      WriteText(root + "\\" + id + "\\" + kOriginFileName, std::string("C:\\Terminal ") + id);
  }
  // A hidden folder and a system folder are both still listed below, so neither attribute filters
  // a folder out.
  SetFileAttributesW(Utf8ToWide(root + "\\A1").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(Utf8ToWide(root + "\\B2").c_str(), FILE_ATTRIBUTE_SYSTEM);
  // An origin file in the root itself does not make the root a data folder; only its subfolders
  // count.
  WriteText(root + "\\" + kOriginFileName, "C:\\Not a folder's");

  const std::vector<TDataFolder> folders = ListDataFolders();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0].Folder, root + "\\A1");
  EXPECT_EQ(folders[0].Origin, u"C:\\Terminal A1");
  EXPECT_EQ(folders[1].Folder, root + "\\B2");
  EXPECT_EQ(folders[2].Folder, root + "\\C3");
  // The origin is matched without regard to letter case or a trailing backslash.
  EXPECT_EQ(DataFolderOf("c:\\terminal b2\\", folders), root + "\\B2");
  // A terminal with no data folder in the list gives back its own path unchanged.
  EXPECT_EQ(DataFolderOf("C:\\Terminal D4", folders), "C:\\Terminal D4");
}

} // namespace
} // namespace eapack
