// The install run on real files, under Wine, with installers built by the package writer.
#include <algorithm>

#include <gtest/gtest.h>

#include "install/BackgroundMover.h"
#include "install/InstallRun.h"
#include "install/SysFolders.h"
#include "package/Cipher.h"
#include "windows/InstallTestFixture.h"

namespace eapack {
namespace {

using test::InstallFixture;
using test::ReadText;
using test::WriteText;

std::uint64_t FileTimeOf(const std::string &path, bool creation) {
  TWinFile file(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  FILETIME c, a, w;
  GetFileTime(file.RawHandle(), &c, &a, &w);
  const FILETIME &t = creation ? c : w;
  return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// Wine on a Linux file system keeps no creation time of its own (it reports the earliest of the
// others): creation times can be checked only where a probe file keeps one.
bool KeepsCreationTimes(const std::string &probe) {
  { TWinFile file(probe, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways); }
  SetFileTimes(probe, 0x01C0000000000000, 0x01D0000000000000, 0x01D0000000000000);
  const bool kept = FileTimeOf(probe, true) == 0x01C0000000000000;
  RemoveFile(probe);
  return kept;
}

// Records the call points of the shortcuts, documents and uninstaller instead of writing them, so
// that a test sees only the steps it is about.
class TObservedRun : public TInstallRun {
public:
  using TInstallRun::TInstallRun;
  std::vector<std::pair<std::string, std::string>> Shortcuts;
  std::vector<std::string> Closing;

protected:
  void WriteFileShortcut(const std::string &linkPath, const std::string &targetPath) override {
    Shortcuts.emplace_back(linkPath, targetPath);
  }
  void WriteDocumentsAndLinks() override { Closing.push_back("documents"); }
  void CreateUninstaller(const std::string &executablePath, const std::string &linkPath) override {
    Closing.push_back(executablePath + "|" + linkPath);
  }
};

TEST_F(InstallFixture, TerminalTargetsGoIntoEveryTerminalAndOthersOnce) {
  AddFile("{metatrader}\\experts\\a.ex4", "alpha experts");
  AddFile("{VSMetaTrader}\\experts\\b.ex4", std::string(70000, 'b')); // more than one chunk
  AddFile("{app}\\c.txt", "");
  Load();
  const std::string mt1 = Temp / "ProgramFiles\\MT4 one", mt2 = Temp / "MT4 two";
  TObservedRun run(Install, Report, {mt1, mt2});
  run.Execute(); // the closing steps are observed, not run

  const std::string vs1 = Temp / "LocalAppData\\VirtualStore" + mt1.substr(2);
  const std::string vs2 = Temp / "LocalAppData\\VirtualStore" + mt2.substr(2);
  const std::string app = Temp / "ProgramFiles\\Alpha";
  for (const std::string &folder : {mt1, mt2})
    EXPECT_EQ(ReadText(folder + "\\experts\\a.ex4"), "alpha experts");
  for (const std::string &folder : {vs1, vs2})
    EXPECT_EQ(ReadText(folder + "\\experts\\b.ex4"), std::string(70000, 'b'));
  EXPECT_EQ(ReadText(app + "\\c.txt"), "");

  EXPECT_EQ(Report.ProgressMax, 2 * 3 + 10);
  const std::vector<std::string> expected = {
      "Copying file " + mt1 + "\\experts\\a.ex4 ...", "Copying file " + vs1 + "\\experts\\b.ex4 ...",
      "Copying file " + app + "\\c.txt ...",          "Copying file " + mt2 + "\\experts\\a.ex4 ...",
      "Copying file " + vs2 + "\\experts\\b.ex4 ...", "Done.",
  };
  EXPECT_EQ(Messages(), expected);
  for (const auto &line : Log)
    EXPECT_EQ(line.Percent, MulDivRounded(line.Pos, 100, Report.ProgressMax)) << line.Message;
  EXPECT_EQ(Log.back().Percent, 38); // 6 of 16 steps

  const std::vector<TInstalledItem> items = {
      {app, kItemFolder},
      {Temp / "StartMenu\\Alpha", kItemFolder},
      {mt1 + "\\experts\\a.ex4", kItemFile},
      {vs1 + "\\experts\\b.ex4", kItemFile},
      {app + "\\c.txt", kItemFile},
      {mt2 + "\\experts\\a.ex4", kItemFile},
      {vs2 + "\\experts\\b.ex4", kItemFile},
  };
  EXPECT_EQ(run.InstalledItems(), items);
  EXPECT_EQ(FileTimeOf(mt2 + "\\experts\\a.ex4", false), kModified);
  if (KeepsCreationTimes(Temp / "probe")) {
    EXPECT_EQ(FileTimeOf(vs1 + "\\experts\\b.ex4", true), kCreated);
  }
}

TEST_F(InstallFixture, ClosingStepsAndShortcutsComeAtTheirPoints) {
  AddFile("{metatrader}\\a.ex4", "new").Shortcut = "Alpha manual";
  AddFile("{app}\\b.txt", "b").Shortcut = "B";
  Writer.Files[0].KeepNewer = true;
  Load();
  const std::string mt1 = Temp / "MT4 one", mt2 = Temp / "MT4 two";
  WriteText(mt1 + "\\a.ex4", "newer", kModified + 1); // kept, but its shortcut is still written
  TObservedRun run(Install, Report, {mt1, mt2});
  run.Execute();
  const std::string menu = Temp / "StartMenu\\Alpha";
  const std::vector<std::pair<std::string, std::string>> shortcuts = {
      {menu + "\\Alpha manual.lnk", mt1 + "\\a.ex4"},
      {menu + "\\B.lnk", Temp / "ProgramFiles\\Alpha\\b.txt"},
      {menu + "\\Alpha manual.lnk", mt2 + "\\a.ex4"},
  };
  EXPECT_EQ(run.Shortcuts, shortcuts);
  const std::vector<std::string> closing = {"documents", Temp / "ProgramFiles\\Alpha\\Uninstall.exe" + "|" +
                                                             menu + "\\Uninstall.lnk"};
  EXPECT_EQ(run.Closing, closing);
  EXPECT_EQ(run.ProgramFolder(), Temp / "ProgramFiles\\Alpha");
  EXPECT_EQ(Messages().back(), "Done.");
}

TEST_F(InstallFixture, KeepNewerComparesTheListedLastWriteTime) {
  const struct {
    const char *name;
    bool keepNewer;
    std::int64_t existingAge; // existing last-write time minus the package's
    bool written;
  } cases[] = {
      {"equal.ex4", true, 0, false},
      {"older.ex4", true, -1, true},
      {"newer.ex4", true, 10000000, false},
      {"replaced.ex4", false, 10000000, true}, // without KeepNewer even a newer file goes
  };
  for (const auto &c : cases)
    AddFile(std::string("{metatrader}\\experts\\") + c.name, "package").KeepNewer = c.keepNewer;
  Load();
  const std::string mt = Temp / "MT4";
  for (const auto &c : cases)
    WriteText(mt + "\\experts\\" + c.name, "existing", kModified + c.existingAge);
  TObservedRun run(Install, Report, {mt});
  run.Execute(); // the closing steps are observed, not run

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto &c = cases[i];
    const std::string path = mt + "\\experts\\" + c.name;
    EXPECT_EQ(ReadText(path), c.written ? "package" : "existing") << c.name;
    EXPECT_EQ(Log[i].Message,
              c.written ? "Copying file " + path + " ..."
                        : "Skipping " + std::string(c.name) + ", found newer version at " + path + " ...");
    const bool recorded = std::find(run.InstalledItems().begin(), run.InstalledItems().end(),
                                    TInstalledItem{path, kItemFile}) != run.InstalledItems().end();
    EXPECT_EQ(recorded, c.written) << c.name;
  }
  EXPECT_EQ(Report.ProgressPos, 5); // every entry one step, then Done
}

TEST_F(InstallFixture, ReadOnlyTargetIsWarnedAboutKeptAndNotRecorded) {
  AddFile("{metatrader}\\locked.ex4", "package");
  AddFile("{metatrader}\\next.ex4", "next").KeepOnUninstall = true;
  AddFile("{metatrader}\\taken", "a folder has the name");
  Load();
  const std::string mt = Temp / "MT4";
  ForceDirectories(mt + "\\taken");
  WriteText(mt + "\\locked.ex4", "old");
  SetFileAttributesW(Utf8ToWide(mt + "\\locked.ex4").c_str(), FILE_ATTRIBUTE_READONLY);
  TObservedRun run(Install, Report, {mt});
  run.Execute(); // the closing steps are observed, not run

  EXPECT_EQ(ReadText(mt + "\\locked.ex4"), "old");
  EXPECT_EQ(ReadText(mt + "\\next.ex4"), "next"); // the run went on; KeepOnUninstall: written
  const std::vector<std::string> expected = {
      "Copying file " + mt + "\\locked.ex4 ...",
      "WARNING: Unable to overwrite " + mt + "\\locked.ex4 ...",
      "Copying file " + mt + "\\next.ex4 ...",
      "Copying file " + mt + "\\taken ...",
      "WARNING: Unable to overwrite " + mt + "\\taken ...",
      "Done.",
  };
  EXPECT_EQ(Messages(), expected);
  EXPECT_TRUE(DirectoryExists(mt + "\\taken"));
  EXPECT_EQ(Log[1].Pos, 1);                   // the warning counts no step
  EXPECT_EQ(run.InstalledItems().size(), 2u); // the two folders only
}

// With many files, each is moved into place while the next one is written: a file that cannot be
// moved is still warned about before the next file's line, also before a large file's, whose line
// comes first, and a target written twice ends with the later contents.
TEST_F(InstallFixture, MovesComeBackInOrderWhateverTheSizeAndTargetsRepeat) {
  const std::string big((1 << 20) + 5000, 'B');
  AddFile("{metatrader}\\locked.ex4", "package");
  AddFile("{metatrader}\\big.ex4", big);
  AddFile("{metatrader}\\twice.txt", "first");
  AddFile("{metatrader}\\twice.txt", "second");
  constexpr int kMore = 70; // enough files for the second thread
  for (int i = 0; i < kMore; ++i)
    AddFile("{metatrader}\\more\\" + std::to_string(i) + ".txt", std::to_string(i));
  Load();
  const std::string mt = Temp / "MT4";
  ForceDirectories(mt);
  WriteText(mt + "\\locked.ex4", "old");
  SetFileAttributesW(Utf8ToWide(mt + "\\locked.ex4").c_str(), FILE_ATTRIBUTE_READONLY);
  TObservedRun run(Install, Report, {mt});
  run.Execute();

  std::vector<std::string> expected = {
      "Copying file " + mt + "\\locked.ex4 ...", "WARNING: Unable to overwrite " + mt + "\\locked.ex4 ...",
      "Copying file " + mt + "\\big.ex4 ...",    "Copying file " + mt + "\\twice.txt ...",
      "Copying file " + mt + "\\twice.txt ...",
  };
  for (int i = 0; i < kMore; ++i)
    expected.push_back("Copying file " + mt + "\\more\\" + std::to_string(i) + ".txt ...");
  expected.push_back("Done.");
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(ReadText(mt + "\\locked.ex4"), "old");
  EXPECT_EQ(ReadText(mt + "\\big.ex4"), big);
  EXPECT_EQ(ReadText(mt + "\\twice.txt"), "second");
  std::vector<std::string> names = test::Entries(mt); // no temporary file left
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"big.ex4", "locked.ex4", "more", "twice.txt"}));
  EXPECT_EQ(test::Entries(mt + "\\more").size(), static_cast<std::size_t>(kMore));
  EXPECT_EQ(ReadText(mt + "\\more\\69.txt"), "69");
  std::vector<TInstalledItem> items = {
      {Temp / "ProgramFiles\\Alpha", kItemFolder},
      {Temp / "StartMenu\\Alpha", kItemFolder},
      {mt + "\\big.ex4", kItemFile},
      {mt + "\\twice.txt", kItemFile},
      {mt + "\\twice.txt", kItemFile},
  };
  for (int i = 0; i < kMore; ++i)
    items.push_back({mt + "\\more\\" + std::to_string(i) + ".txt", kItemFile});
  EXPECT_EQ(run.InstalledItems(), items);
}

// Windows names a file without regard to the case of its letters: a target named again in other
// letters is the same file, and is written after the first copy is in place, as a repeated target
// is, however the second thread is timed.
TEST_F(InstallFixture, ATargetNamedAgainInOtherLettersEndsTheSameOnEveryRun) {
  AddFile("{metatrader}\\Pair.ex4", "first");
  AddFile("{metatrader}\\PAIR.ex4", "second");
  for (int i = 0; i < 64; ++i) // enough files for the second thread
    AddFile("{metatrader}\\more\\" + std::to_string(i) + ".txt", std::to_string(i));
  Load();
  const std::string mt = Temp / "MT4";
  for (int round = 0; round < 5; ++round) {
    Log.clear();
    TObservedRun run(Install, Report, {mt});
    run.Execute();
    EXPECT_EQ(Report.Warnings, 0) << "round " << round;
    EXPECT_EQ(Messages()[1], "Copying file " + mt + "\\PAIR.ex4 ...") << "round " << round;
    EXPECT_EQ(ReadText(mt + "\\pair.ex4"), "second") << "round " << round;
    EXPECT_EQ(test::Entries(mt).size(), 2u) << "round " << round; // the pair and "more", nothing partial
    const std::vector<TInstalledItem> &items = run.InstalledItems();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[2], (TInstalledItem{mt + "\\Pair.ex4", kItemFile})) << "round " << round;
    EXPECT_EQ(items[3], (TInstalledItem{mt + "\\PAIR.ex4", kItemFile})) << "round " << round;
  }
}

// The mover's test of a target: as Windows reads the two names, not byte for byte.
TEST(BackgroundMover, SameFileNameReadsNamesAsWindowsDoes) {
  const std::string a = "C:\\MT4\\experts\\Alpha.ex4";
  const struct {
    std::string Other;
    bool Same;
  } cases[] = {
      {a, true},
      {"c:\\mt4\\EXPERTS\\alpha.EX4", true},
      {"C:\\MT4/experts\\.\\Alpha.ex4", true},
      {"C:\\MT4\\x\\..\\experts\\Alpha.ex4", true},
      {"C:\\MT4\\experts\\Alpha.ex5", false},
      {"C:\\MT4\\Alpha.ex4", false},
      {a + ".eapack-partial", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SameFileName(a, c.Other), c.Same) << c.Other;
  // Letters beyond ASCII in the ANSI code page too: A and a with diaeresis in Windows-1252.
  if (GetACP() == 1252) {
    EXPECT_TRUE(SameFileName("C:\\MT4\\\xC4.ex4", "C:\\MT4\\\xE4.ex4"));
  }
}

// A file handed over while another is in hand: the one in hand is taken back first and its result
// given, not lost.
TEST(BackgroundMover, StartTakesBackTheFileInHandFirst) {
  test::TTempFolder temp;
  for (const bool threaded : {false, true}) {
    const std::string folder = temp / (threaded ? "threaded" : "inline");
    ForceDirectories(folder);
    TBackgroundMover mover(threaded);
    auto whole = [&](const std::string &name, const std::string &text) {
      auto file = std::make_unique<TWinFile>(folder + "\\" + name + ".part", TFileAccess::WriteRenamable,
                                             kShareRead, TFileCreation::CreateNew);
      file->WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
      return file;
    };
    EXPECT_FALSE(mover.Start(whole("a", "alpha"), folder + "\\a.txt", true));
    EXPECT_TRUE(mover.Holds(folder + "\\a.txt"));
    const std::optional<TMovedFile> first = mover.Start(whole("b", "beta"), folder + "\\b.txt", false);
    ASSERT_TRUE(first) << threaded;
    EXPECT_EQ(first->Target, folder + "\\a.txt");
    EXPECT_TRUE(first->Moved);
    EXPECT_TRUE(first->Listed);
    EXPECT_FALSE(mover.Holds(folder + "\\a.txt"));
    const std::optional<TMovedFile> second = mover.Take();
    ASSERT_TRUE(second) << threaded;
    EXPECT_EQ(second->Target, folder + "\\b.txt");
    EXPECT_TRUE(second->Moved);
    EXPECT_FALSE(second->Listed);
    EXPECT_FALSE(mover.Take());
    EXPECT_EQ(ReadText(folder + "\\a.txt"), "alpha");
    EXPECT_EQ(ReadText(folder + "\\b.txt"), "beta");
    EXPECT_EQ(test::Entries(folder).size(), 2u) << threaded;
  }
}

TEST_F(InstallFixture, EmptyProductNameIsRefusedBeforeAnythingIsWritten) {
  Writer.ProductName = "";
  AddFile("{app}\\a.txt", "a");
  AddRecorder("{temp}rec.exe", 1, "");
  Load();
  TInstallRun run(Install, Report, {Temp / "MT4"});
  try {
    run.Execute();
    FAIL() << "no error";
  } catch (const EInstallError &e) {
    EXPECT_NE(std::string(e.what()).find("names no product"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(run.InstalledItems().empty());
  EXPECT_FALSE(FileAttributes(Temp / "ProgramFiles"));
  EXPECT_FALSE(FileExists(Temp / "tmp\\rec.exe"));
}

TEST_F(InstallFixture, BrokenContentsEndTheRunAndLeaveNoHalfFile) {
  AddFile("{metatrader}\\good.ex4", "good");
  AddFile("{metatrader}\\broken.ex4", std::string(100, 'x'));
  AddFile("{metatrader}\\after.ex4", "after");
  for (int i = 0; i < 64; ++i) // enough files for the second thread
    AddFile("{metatrader}\\more\\" + std::to_string(i) + ".txt", "");
  Load();
  Install.Files[1]->DataSize -= 16; // the final block is missing: its last full block is taken for it
  // With a checksum to vouch for the file, it is damage like a mismatch: left out, with a warning.
  TInstallRun(Install, Report, {Temp / "MT4"}).Execute();
  EXPECT_EQ(Report.Warnings, 1);
  EXPECT_FALSE(FileExists(Temp / "MT4\\broken.ex4"));
  EXPECT_EQ(ReadText(Temp / "MT4\\after.ex4"), "after");
  // Without integrity data (a package built before them) it ends the run.
  DeleteFileW(Utf8ToWide(Temp / "MT4\\after.ex4").c_str());
  Install.Integrity.reset();
  TInstallRun run(Install, Report, {Temp / "MT4"});
  EXPECT_THROW(run.Execute(), ECipherException);
  EXPECT_EQ(ReadText(Temp / "MT4\\good.ex4"), "good"); // moved into place, and listed, before the run ended
  EXPECT_EQ(run.InstalledItems().back(), (TInstalledItem{Temp / "MT4\\good.ex4", kItemFile}));
  EXPECT_FALSE(FileExists(Temp / "MT4\\broken.ex4"));
  EXPECT_FALSE(FileExists(Temp / "MT4\\after.ex4"));
}

TEST_F(InstallFixture, MissingOrMisplacedContentsAreAnInvalidFormat) {
  AddFile("{metatrader}\\a.ex4", "a");
  AddRecorder("{temp}rec.exe", 1, "");
  Load();
  struct TCase {
    std::int32_t Offset, Size;
  };
  const TCase cases[] = {{0, 0}, {-16, 16}, {-32, 16}, {5, -6}};
  for (bool program : {false, true}) {
    for (const TCase &c : cases) {
      TPvInstall install;
      install.LoadFromFile(Install.FileName);
      install.Integrity.reset(); // checked at start-up, they would not come this far: as before them
      std::int32_t &offset = program ? install.Execs[0]->DataOffset : install.Files[0]->DataOffset;
      std::int32_t &size = program ? install.Execs[0]->DataSize : install.Files[0]->DataSize;
      offset = c.Offset;
      size = c.Size;
      try {
        TInstallRun(install, Report, {Temp / "MT4"}).Execute();
        ADD_FAILURE() << "offset " << c.Offset << ", size " << c.Size << ": no error";
      } catch (const ECipherException &e) {
        EXPECT_STREQ(e.what(), "Invalid file format");
      } catch (const std::exception &e) {
        ADD_FAILURE() << "offset " << c.Offset << ", size " << c.Size << ": " << e.what();
      }
    }
  }
}

TEST_F(InstallFixture, FolderInTheWayOfAProgramEndsTheRunUntouched) {
  AddRecorder("{temp}rec.exe", 1, "");
  Load();
  const std::string folder = Temp / "tmp\\rec.exe";
  ForceDirectories(folder);
  WriteText(folder + "\\kept.txt", "kept");
  // Windows keeps a read-only flag on a folder (Wine does not): it must not be cleared.
  SetFileAttributesW(Utf8ToWide(folder).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_THROW(TInstallRun(Install, Report, {}).Execute(), EFileError);
  const std::optional<std::uint32_t> attributes = FileAttributes(folder);
  ASSERT_TRUE(attributes);
  EXPECT_TRUE(*attributes & kAttributeDirectory);
  EXPECT_EQ(ReadText(folder + "\\kept.txt"), "kept");
  const std::string probe = Temp / "probe";
  ForceDirectories(probe);
  SetFileAttributesW(Utf8ToWide(probe).c_str(), FILE_ATTRIBUTE_READONLY);
  if (*FileAttributes(probe) & kAttributeReadOnly) { // the system keeps the flag on folders
    EXPECT_TRUE(*attributes & kAttributeReadOnly) << "the folder's read-only flag was cleared";
  }
  SetFileAttributesW(Utf8ToWide(probe).c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(Utf8ToWide(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The run ends there; the file written before it, still being moved into place on the second
// thread, is in place and listed, and no temporary file is left.
TEST_F(InstallFixture, TargetWithoutFolderEndsTheRun) {
  AddFile("{metatrader}\\before.txt", "before");
  AddFile("nofolder.txt", "x");
  for (int i = 0; i < 64; ++i) // enough files for the second thread
    AddFile("{metatrader}\\" + std::to_string(i) + ".txt", "");
  Load();
  const std::string mt = Temp / "MT4";
  TInstallRun run(Install, Report, {mt});
  EXPECT_THROW(run.Execute(), EInstallError);
  EXPECT_EQ(test::Entries(mt), std::vector<std::string>{"before.txt"});
  EXPECT_EQ(ReadText(mt + "\\before.txt"), "before");
  EXPECT_EQ(run.InstalledItems().back(), (TInstalledItem{mt + "\\before.txt", kItemFile}));
}

int gServed = 0;
LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP)
    ++gServed;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(InstallFixture, ProgramsRunAtTheirMomentsWithXAndTheirFolder) {
  AddFile("{metatrader}\\a.ex4", "a");
  AddRecorder("{temp}first.exe", 1, "--before sleep=450");
  AddRecorder("{metatrader}\\early.exe", 1, "{app} kept"); // {metatrader} is not set yet
  AddRecorder("{metatrader}\\bin\\second.exe", 2, "");
  AddRecorder("{temp}setup-time.exe", 0, "");
  AddRecorder("{temp}closing.exe", 3, "");
  AddRecorder("{temp}never.exe", 4, "");
  TPackageExec &missing = Writer.Execs.emplace_back();
  missing.UseExisting = true;
  missing.Target = "{app}\\missing.exe";
  missing.Caption = "Missing helper";
  missing.RunAt = 2;
  Load();
  const std::string mt1 = Temp / "MT4 one", mt2 = Temp / "MT4 two";

  // A message that waits in the queue is served while the installer waits for "first".
  gServed = 0;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingWindowProc;
  windowClass.lpszClassName = L"eapack-install-test";
  RegisterClassW(&windowClass);
  HWND window =
      CreateWindowExW(0, L"eapack-install-test", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  PostMessageW(window, WM_APP, 0, 0);
  TObservedRun run(Install, Report, {mt1, mt2});
  run.Execute(); // the closing steps are observed, not run
  const int servedDuringRun = gServed;
  DestroyWindow(window);
  UnregisterClassW(L"eapack-install-test", nullptr);
  EXPECT_EQ(servedDuringRun, 1);

  const std::string tmp = Temp / "tmp";
  EXPECT_EQ(Recorded(tmp + "\\first.exe"), std::vector<std::string>{"x --before sleep=450|" + tmp});
  const std::string literal = Temp / "{metatrader}";
  EXPECT_EQ(Recorded(literal + "\\early.exe"), std::vector<std::string>{"x {app} kept|" + literal});
  EXPECT_EQ(Recorded(mt2 + "\\bin\\second.exe"), std::vector<std::string>{"x |" + mt2 + "\\bin"});
  EXPECT_FALSE(FileExists(mt1 + "\\bin\\second.exe"));
  for (const char *name : {"setup-time.exe", "closing.exe", "never.exe"})
    EXPECT_FALSE(FileExists(tmp + "\\" + name)) << name;
  EXPECT_EQ(FileTimeOf(tmp + "\\first.exe", false), kModified);

  const std::vector<std::string> expected = {
      "Executing Recorder {temp}first.exe ...",
      "Executing Recorder {metatrader}\\early.exe ...",
      "Copying file " + mt1 + "\\a.ex4 ...",
      "Copying file " + mt2 + "\\a.ex4 ...",
      "Executing Recorder {metatrader}\\bin\\second.exe ...",
      "WARNING: Unable to execute \"Missing helper\". File doesn't exist ...",
      "Done.",
  };
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(Report.ProgressMax, 2 * 1 + 7 + 10);
  EXPECT_EQ(Report.ProgressPos, 7);
  for (const auto &item : run.InstalledItems())
    EXPECT_EQ(item.Path.find(".exe"), std::string::npos) << item.Path; // programs stay after uninstalling

  Log.clear();
  RunProgramsAt(Install, Report, kRunAtSetUp);
  EXPECT_EQ(Recorded(tmp + "\\setup-time.exe"), std::vector<std::string>{"x |" + tmp});
  EXPECT_EQ(Messages(), std::vector<std::string>{"Executing Recorder {temp}setup-time.exe ..."});
}

TEST_F(InstallFixture, WithoutTerminalNoFileIsWrittenButProgramsAndClosingStepsRun) {
  AddFile("{app}\\never.txt", "x");
  Writer.SettingsOverride = "1";
  AddRecorder("{app}\\helper.exe", 1, "first");
  AddRecorder("{app}\\helper.exe", 2, "again"); // replaces the read-only file of the first
  TPackageExec &existing = Writer.Execs.emplace_back();
  existing.UseExisting = true;
  existing.Target = "{app}\\helper.exe";
  existing.Caption = "Existing helper";
  existing.Parameters = "existing";
  existing.RunAt = 2;
  Load();
  const std::string folder = Temp / "ProgramFiles\\Alpha";
  const std::string helper = folder + "\\helper.exe";
  WriteText(helper, "an old helper");
  SetFileAttributesW(Utf8ToWide(helper).c_str(), FILE_ATTRIBUTE_READONLY);
  TObservedRun run(Install, Report, {});
  run.Execute();

  EXPECT_FALSE(FileExists(folder + "\\never.txt"));
  const std::vector<std::string> runs = {"x first|" + folder, "x again|" + folder, "x existing|" + folder};
  EXPECT_EQ(Recorded(helper), runs);
  EXPECT_EQ(Report.ProgressMax, 3 + 10);
  const std::vector<std::string> expected = {"Executing Recorder {app}\\helper.exe ...",
                                             "Executing Recorder {app}\\helper.exe ...",
                                             "Executing Existing helper ...", "Done."};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(run.Closing.size(), 2u); // documents and links, then the uninstaller
  EXPECT_EQ(FileTimeOf(helper, false), kModified);
}

TEST_F(InstallFixture, SettingsAreOverriddenInEachTerminalAfterTheFiles) {
  Writer.SettingsOverride = "1";
  AddFile("{metatrader}\\config\\a.ini", "a");
  Load();
  const std::string mt1 = Temp / "MT4 one", mt2 = Temp / "MT4 two\\";
  TObservedRun run(Install, Report, {mt1, mt2});
  run.Execute(); // the closing steps are observed, not run
  EXPECT_EQ(Report.ProgressMax, 2 + 2 + 10);
  EXPECT_EQ(Install.SettingsOverride, "1       ");
  const std::vector<std::string> expected = {
      "Copying file " + mt1 + "\\config\\a.ini ...",
      "Copying file " + mt2 + "\\config\\a.ini ...",
      "Overriding MetaTrader settings in " + mt1 + " ...",
      "Overriding MetaTrader settings in " + mt2 + " ...",
      "Done.",
  };
  EXPECT_EQ(Messages(), expected);
  for (const std::string &path : {mt1 + "\\config\\experts.ini", mt2 + "config\\experts.ini"}) {
    const std::string record = ReadText(path);
    ASSERT_EQ(record.size(), 292u) << path;
    EXPECT_EQ(record[4], 1);
  }
}

TEST_F(InstallFixture, MissingPackageFileEndsTheRun) {
  AddFile("{app}\\a.txt", "a");
  Load();
  Install.FileName = Temp / "gone.exe";
  EXPECT_THROW(TInstallRun(Install, Report, {}).Execute(), EFileError);
  EXPECT_FALSE(FileExists(Temp / "ProgramFiles\\Alpha\\a.txt"));
}

} // namespace
} // namespace eapack
