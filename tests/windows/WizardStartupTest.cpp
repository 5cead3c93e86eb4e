// The wizard's start-up pieces that touch the system: the temporary copy of the executable and the
// scan for terminal folders.
#include <gtest/gtest.h>

#include "Build.h"
#include "native/EapackFixture.h"
#include "package/PvClasses.h"
#include "platform/Files.h"
#include "windows/TestFiles.h"
#include "wizard/StartupWin.h"
#include "wizard/TerminalsWin.h"

namespace eapack::test {
namespace {

TEST(WizardStartup, TheTemporaryCopyNeverReusesAFileItDidNotWrite) {
  TTempFolder temp;
  TScratch dir;
  const std::string installer = dir / "setup.exe";
  TBuildPlan plan = PrepareBuild({SampleFolder() + "/eapack.toml", installer, EAPACK_STUB_EXE, {}, {}, {}});
  WriteBuild(plan);
  const TDateTimeParts now{2024, 1, 31, 23, 59, 59, 7};
  WriteText(temp / "20240131235959007.dat", "someone else's");

  TPvInstall first;
  std::unique_ptr<TWinFile> held = LoadFromTemporaryCopy(first, installer, temp.Path() + "\\", now);
  EXPECT_EQ(first.FileName, temp / "20240131235959007-1.dat");
  EXPECT_EQ(first.ProductName, "Sample EA");
  EXPECT_EQ(ReadText(temp / "20240131235959007.dat"), "someone else's");
  EXPECT_EQ(ReadText(first.FileName), ReadText(installer));
  // Held against writes and deletion while the data are read from it.
  EXPECT_THROW(TWinFile(first.FileName, TFileAccess::Write, kShareAll, TFileCreation::OpenExisting),
               EFileError);
  EXPECT_FALSE(RemoveFile(first.FileName));

  TPvInstall second; // the same millisecond again: yet another name
  std::unique_ptr<TWinFile> held2 = LoadFromTemporaryCopy(second, installer, temp.Path() + "\\", now);
  EXPECT_EQ(second.FileName, temp / "20240131235959007-2.dat");

  // A source that cannot be read leaves no copy behind.
  TPvInstall third;
  EXPECT_THROW(LoadFromTemporaryCopy(third, dir / "missing.exe", temp.Path() + "\\", now), EFileError);
  EXPECT_FALSE(FileExists(temp / "20240131235959007-3.dat"));
}

TEST(WizardStartup, TerminalFoldersAreTheDirectSubfoldersWithATerminal) {
  TTempFolder root;
  for (const char *folder : {"MetaTrader 4", "Broker Terminal", "Tools", "Brokers\\MT4", "Hidden", "System"})
    ForceDirectories(root / folder);
  for (const char *file : {"MetaTrader 4\\terminal.exe", "Broker Terminal\\terminal.exe",
                           "Brokers\\MT4\\terminal.exe", "Hidden\\terminal.exe", "System\\terminal.exe"})
    WriteText(root / file, "");
  SetFileAttributesW(Utf8ToWide(root / "Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(Utf8ToWide(root / "System").c_str(), FILE_ATTRIBUTE_SYSTEM);
  std::vector<std::string> found = FindTerminalFolders(root.Path());
  std::sort(found.begin(), found.end()); // the file system's order is its own
  EXPECT_EQ(found, (std::vector<std::string>{root / "Broker Terminal", root / "MetaTrader 4"}));
  EXPECT_TRUE(FindTerminalFolders(root / "missing").empty());
}

} // namespace
} // namespace eapack::test
