// The uninstall run on real files and on Wine's registry (roots redirected per test).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "install/Uninstaller.h"
#include "package/PvUninstall.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "uninstall/UninstallRun.h"
#include "windows/PlatformTestSupport.h"

namespace eapack {
namespace {

using test::TRegistryOverride;
using test::TTempFolder;
using test::WriteText;

// One progress callback: its message and the percent passed with it.
struct TLine {
  std::string Message;
  std::int32_t Percent;
  bool operator==(const TLine &) const = default;
};

// Lets gtest print mismatched lines readably.
std::ostream &operator<<(std::ostream &out, const TLine &line) {
  return out << "{\"" << line.Message << "\", " << line.Percent << "}";
}

// Gathers every progress line of one run in order; the report is taken by reference so that a
// caller can read what the run set in it, such as ProgressMax.
std::vector<TLine> RunUninstall(const TPvUninstall &uninstall, TRunReport &report) {
  std::vector<TLine> lines;
  report.OnProgress = [&lines](const std::string &message, std::int32_t percent) {
    lines.push_back({message, percent});
  };
  TUninstallRun(uninstall, report).Execute();
  return lines;
}

std::vector<TLine> RunUninstall(const TPvUninstall &uninstall) {
  TRunReport report;
  return RunUninstall(uninstall, report);
}

// True only if the key opens for reading under HKEY_LOCAL_MACHINE, which each test redirects.
bool KeyExists(const std::string &path) {
  return TRegKey::Open(TRegRoot::LocalMachine, path, TRegAccess::Read).has_value();
}

TEST(UninstallRun, RemovesFilesThenFoldersThenTheEntryAndReportsEachStep) {
  TTempFolder temp;
  TRegistryOverride registry;
  const std::string app = temp / "Program Files\\Alpha";
  const std::string menu = temp / "Start Menu\\Alpha";
  ForceDirectories(app);
  ForceDirectories(menu);
  ForceDirectories(temp / "MT4\\experts");
  WriteText(temp / "MT4\\experts\\Alpha.ex4", "ex4");
  WriteText(menu + "\\Alpha manual.lnk", "lnk");
  WriteText(menu + "\\Uninstall.lnk", "lnk");
  WriteText(app + "\\Uninstall.exe", "the running uninstaller");
  // A subkey holding a value, so removing the entry must remove a tree that is not empty.
  TRegKey::Create(TRegRoot::LocalMachine, std::string(kUninstallKey) + "\\Alpha\\Sub", TRegAccess::Write)
      .WriteString("x", "y");
  // A sibling entry that must survive.
  TRegKey::Create(TRegRoot::LocalMachine, std::string(kUninstallKey) + "\\Beta", TRegAccess::Write)
      .WriteString("DisplayName", "Beta");

  TPvUninstall uninstall;
  uninstall.Clear();
  uninstall.ProductName = "Alpha";
  uninstall.FilesToRemove = {temp / "MT4\\experts\\Alpha.ex4", menu + "\\Alpha manual.lnk",
                             menu + "\\Uninstall.lnk"};
  uninstall.FoldersToRemove = {app, menu};
  // One step for each file, each folder and the unregistering makes 6 steps, and step n reports n
  // * 100 / 6 rounded, so 1 gives 17 and 4 gives 67; "Done." comes as a seventh step at 117.
  const std::vector<TLine> expected = {
      {"Delete file " + temp / "MT4\\experts\\Alpha.ex4" + " ...", 17},
      {"Delete file " + menu + "\\Alpha manual.lnk ...", 33},
      {"Delete file " + menu + "\\Uninstall.lnk ...", 50},
      {"Remove folder " + app + " ...", 67},
      {"Remove folder " + menu + " ...", 83},
      {"Unregistering uninstaller ...", 100},
      {"Done.", 117},
  };
  TRunReport report;
  EXPECT_EQ(RunUninstall(uninstall, report), expected);
  EXPECT_EQ(report.ProgressMax, 6);
  EXPECT_FALSE(FileExists(temp / "MT4\\experts\\Alpha.ex4"));
  EXPECT_TRUE(DirectoryExists(temp / "MT4\\experts")) << "folders in terminal trees are not recorded";
  EXPECT_FALSE(DirectoryExists(menu)) << "every link in it was deleted";
  // The uninstaller is not among the files to remove, so it and its folder stay.
  EXPECT_TRUE(FileExists(app + "\\Uninstall.exe")) << "left to the self-removal";
  EXPECT_FALSE(KeyExists(std::string(kUninstallKey) + "\\Alpha"));
  EXPECT_TRUE(KeyExists(std::string(kUninstallKey) + "\\Beta"));
}

TEST(UninstallRun, FilesThatCannotBeDeletedAreWarnedAboutAndFoldersWithUserFilesStay) {
  TTempFolder temp;
  TRegistryOverride registry;
  const std::string menu = temp / "Start Menu\\Alpha";
  ForceDirectories(menu);
  WriteText(menu + "\\readonly.lnk", "r");
  // A read-only file, whose deletion fails.
  SetFileAttributesW(Utf8ToWide(menu + "\\readonly.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
  // A file not in the list, which keeps the menu folder in place.
  WriteText(menu + "\\my notes.txt", "the user's own");

  TPvUninstall uninstall;
  uninstall.Clear();
  uninstall.ProductName = "Alpha";
  uninstall.FilesToRemove = {menu + "\\missing.lnk", menu + "\\readonly.lnk"};
  uninstall.FoldersToRemove = {menu, temp / "never made"};
  const std::vector<TLine> lines = RunUninstall(uninstall);
  // Five steps give 20 each. Each listed file adds a delete line and a warning, here two lines per
  // file, and the warning carries the file's percent. The two folders add one line each and no
  // warnings. Unregistering and "Done." make the total 8.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], (TLine{"Delete file " + menu + "\\missing.lnk ...", 20}));
  EXPECT_EQ(lines[1], (TLine{"WARNING: Unable to delete file " + menu + "\\missing.lnk ...", 20}));
  EXPECT_EQ(lines[3], (TLine{"WARNING: Unable to delete file " + menu + "\\readonly.lnk ...", 40}));
  EXPECT_EQ(lines[5], (TLine{"Remove folder " + temp / "never made" + " ...", 80}));
  EXPECT_EQ(lines[7], (TLine{"Done.", 120}));
  EXPECT_TRUE(FileExists(menu + "\\readonly.lnk")) << "the read-only attribute is not cleared";
  EXPECT_TRUE(FileExists(menu + "\\my notes.txt"));
  EXPECT_TRUE(DirectoryExists(menu));
  // Restores the normal attribute before the temporary folder is cleaned up.
  SetFileAttributesW(Utf8ToWide(menu + "\\readonly.lnk").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(UninstallRun, ANameThatWouldNameTheListOrAnotherEntryDeletesNoKey) {
  TTempFolder temp;
  TRegistryOverride registry;
  TRegKey::Create(TRegRoot::LocalMachine, std::string(kUninstallKey) + "\\Beta", TRegAccess::Write)
      .WriteString("DisplayName", "Beta");
  // "" would name the list key itself, and the others reach Beta or the list through a separator.
  for (const char *name : {"", "Beta\\", "\\Beta", "\\"}) {
    TPvUninstall uninstall;
    uninstall.Clear();
    uninstall.ProductName = name;
    const std::vector<TLine> lines = RunUninstall(uninstall);
    // Only the unregister line and the final line, because no files or folders are listed.
    ASSERT_EQ(lines.size(), 2u) << name;
    EXPECT_EQ(lines[0].Message, "Unregistering uninstaller ...");
    EXPECT_TRUE(KeyExists(kUninstallKey)) << name;
    EXPECT_TRUE(KeyExists(std::string(kUninstallKey) + "\\Beta")) << name;
  }
}

TEST(UninstallRun, TranslatedLinesAndAMissingEntry) {
  TRegistryOverride registry;
  TPvUninstall uninstall;
  uninstall.Clear();
  uninstall.ProductName = "Gamma"; // never registered: nothing to delete, nothing reported
  TPvTransItem &item = uninstall.Translations.Add();
  // The translation with this Id replaces the final "Done." line.
  item.Id = 405;
  item.Text = "Fertig.";
  const std::vector<TLine> lines = RunUninstall(uninstall);
  ASSERT_EQ(lines.size(), 2u);
  // A single step makes ProgressMax 1, so the final line, as step 2, carries 200.
  EXPECT_EQ(lines[1], (TLine{"Fertig.", 200}));
}

} // namespace
} // namespace eapack
