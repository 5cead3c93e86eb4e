// Whole cycles on one machine of the test's own: an installer built by the package writer installs
// into terminal folders, then the Uninstall.exe it wrote is loaded and run, and removes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ProductReport.h"
#include "native/PackageBuilder.h"
#include "native/TestUtil.h"
#include "package/EncDec.h"
#include "package/PvUninstall.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"
#include "package/UninstallData.h"
#include "platform/Registry.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/UninstallRun.h"
#include "windows/InstallTestFixture.h"
#include "windows/ShellLinkTestSupport.h"

namespace eapack {
namespace {

using test::Bytes;
using test::Entries;
using test::InstallFixture;
using test::ReadBytes;
using test::ReadText;
using test::WaitFor;
using test::WriteText;

// Reads the start offset of the data appended to a file; the tests take it as the length of the
// program part.
std::int64_t StartOffset(const std::string &path) {
  TWinFile file(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  return ReadStartOffset(file);
}

// The folder (13) and file (14) fields of the uninstall data in Uninstall.exe, in stored order.
std::vector<std::pair<std::int32_t, std::string>> RecordedItems(const std::string &uninstaller) {
  // After the appended-data offset, the tag stream's fields are read in order; folder and file
  // fields are kept with their text unscrambled and every other field is skipped.
  TWinFile file(uninstaller, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  SeekAppendedData(file);
  TTagStreamAdapter adapter(file);
  // EXPECT rather than ASSERT, so a wrong magic is reported and the fields are still read.
  EXPECT_TRUE(adapter.CheckMagic(kUninstallMagic));
  std::vector<std::pair<std::int32_t, std::string>> items;
  while (adapter.ReadField()) {
    if (adapter.Tag() == kUnTagFolder || adapter.Tag() == kUnTagFile)
      items.emplace_back(adapter.Tag(), UnscrambleText(adapter.ReadString()));
    else
      adapter.SkipValue();
  }
  return items;
}

// Collects every progress message of an uninstall run in order, ignoring the number passed with
// it.
std::vector<std::string> RunLogged(const TPvUninstall &data) {
  std::vector<std::string> lines;
  TRunReport report;
  report.OnProgress = [&lines](const std::string &message, std::int32_t) { lines.push_back(message); };
  TUninstallRun(data, report).Execute();
  return lines;
}

// Registry path of the product's uninstall entry, opened under the local machine root.
std::string Key(const std::string &product) {
  return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
}

// Paths under the test's temp folder for the program folder, its Start menu folder and the
// uninstaller; the product name is set after the base SetUp and before any test adds files.
class Cycle : public InstallFixture {
protected:
  std::string App() { return Temp / "ProgramFiles\\Alpha EA"; }
  std::string Menu() { return Temp / "StartMenu\\Alpha EA"; }
  std::string Exe() { return App() + "\\Uninstall.exe"; }
  void SetUp() override {
    InstallFixture::SetUp();
    Writer.ProductName = "Alpha EA";
  }
};

TEST_F(Cycle, OneFileWithAShortcutIsRecordedInOrderAndRemovedAgain) {
  AddFile("{metatrader}\\experts\\Alpha.ex4", "expert").Shortcut = "Alpha manual";
  Load();
  const std::string mt = Temp / "MT4";
  TInstallRun run(Install, Report, {mt});
  run.Execute();
  EXPECT_EQ(Messages().back(), "Done.");

  // The uninstaller: the installer's program part, then the uninstall data of what was recorded.
  const std::string setup = Temp / "setup.exe";
  // The uninstaller must share the installer's offset and bytes before it, and after it hold
  // exactly what WriteUninstallData writes from this run's items and roots.
  const std::int64_t n = StartOffset(setup);
  ASSERT_EQ(StartOffset(Exe()), n);
  const Bytes installer = ReadBytes(setup);
  const Bytes uninstaller = ReadBytes(Exe());
  TMemoryStream data;
  WriteUninstallData(Install, run.InstalledItems(), run.InstallRoots(), data);
  EXPECT_EQ(Bytes(uninstaller.begin(), uninstaller.begin() + n),
            Bytes(installer.begin(), installer.begin() + n));
  EXPECT_EQ(Bytes(uninstaller.begin() + n, uninstaller.end()), data.Data());

  const std::string target = mt + "\\experts\\Alpha.ex4";
  // Folders are recorded first (program, then Start menu), then the installed file, its shortcut
  // and the uninstall shortcut.
  const std::vector<std::pair<std::int32_t, std::string>> recorded = {
      {13, App()},
      {13, Menu()},
      {14, target},
      {14, Menu() + "\\Alpha manual.lnk"},
      {14, Menu() + "\\Uninstall.lnk"},
  };
  EXPECT_EQ(RecordedItems(Exe()), recorded);
  // The authoring tool reads the same uninstaller whole.
  const std::unique_ptr<TPvUninstall> inspected = OpenUninstaller(Exe());
  EXPECT_EQ(inspected->FilesToRemove,
            (std::vector<std::string>{target, Menu() + "\\Alpha manual.lnk", Menu() + "\\Uninstall.lnk"}));
  EXPECT_EQ(InspectJson(*inspected).rfind("{\n  \"kind\": \"uninstaller\",", 0), 0u);
  // Each shortcut points at its file, with that file's folder as working directory.
  for (const auto &[link, path, folder] :
       {std::tuple{Menu() + "\\Alpha manual.lnk", target, mt + "\\experts"},
        std::tuple{Menu() + "\\Uninstall.lnk", Exe(), App()}}) {
    const auto fields = test::ReadLink(link);
    ASSERT_TRUE(fields) << link;
    EXPECT_EQ(fields->Path, path);
    EXPECT_EQ(fields->WorkingDirectory, folder);
  }
  const auto key = TRegKey::Open(TRegRoot::LocalMachine, Key("Alpha EA"), TRegAccess::Read);
  ASSERT_TRUE(key);
  // UninstallString holds the quoted path, DisplayIcon the bare one.
  EXPECT_EQ(key->ReadString("UninstallString"), "\"" + Exe() + "\"");
  EXPECT_EQ(key->ReadString("DisplayIcon"), Exe());

  // The uninstall run deletes the three files in order, then tries the two folders.
  TPvUninstall uninstall;
  uninstall.LoadFromFile(Exe());
  // Files go in recorded order, then folders, then the registry entry, then the final line.
  const std::vector<std::string> lines = {
      "Delete file " + target + " ...",
      "Delete file " + Menu() + "\\Alpha manual.lnk ...",
      "Delete file " + Menu() + "\\Uninstall.lnk ...",
      "Remove folder " + App() + " ...",
      "Remove folder " + Menu() + " ...",
      "Unregistering uninstaller ...",
      "Done.",
  };
  EXPECT_EQ(RunLogged(uninstall), lines);
  EXPECT_FALSE(FileExists(target));
  // The terminal's folder stays because only the file inside it was recorded.
  EXPECT_TRUE(DirectoryExists(mt + "\\experts"));
  EXPECT_FALSE(DirectoryExists(Menu()));
  EXPECT_TRUE(FileExists(Exe())) << "the program folder holds the uninstaller until it has ended";
  EXPECT_FALSE(TRegKey::Open(TRegRoot::LocalMachine, Key("Alpha EA"), TRegAccess::Read));

  // The self-removal takes the uninstaller and then its folder.
  ASSERT_TRUE(ScheduleSelfDelete(Exe(), true));
  EXPECT_TRUE(WaitFor([&] { return !DirectoryExists(App()); }, 20));
  EXPECT_TRUE(WaitFor([&] { return !DirectoryExists(Temp / "tmp") || Entries(Temp / "tmp").empty(); }, 10));
}

TEST_F(Cycle, TwoTerminalsWithDocumentsLinksKeptFilesAndFilesOfTheUser) {
  // Publisher, site, contact, documents and a banner make the installer write extra documents and
  // shortcuts; the translation's text is expected later as the run's last line.
  Writer.Publisher = "Alpha Trading";
  Writer.Website = "www.example.com";
  Writer.ContactName = "Support";
  Writer.ContactEmail = "support@example.com";
  Writer.LicenseText = "{\\rtf1 licence\n\\par}";
  Writer.InfoText = "{\\rtf1 info\r\\par}\r\n";
  Writer.NewsText = "";
  Writer.Banner = test::EncodeJpeg(8, 8, [](int x, int y) {
    return test::TRgb{std::uint8_t(x * 30), std::uint8_t(y * 30), 9};
  });
  Writer.Translations = {{405, "Fertig."}};
  // One file with a shortcut, one kept on uninstall and one that keeps a newer copy, plus a file
  // at another placeholder.
  AddFile("{metatrader}\\experts\\a.ex4", "a").Shortcut = "A";
  AddFile("{vsmetatrader}\\b.ex4", "b");
  AddFile("{app}\\kept.txt", "kept").KeepOnUninstall = true;
  AddFile("{metatrader}\\newer.ex4", "old").KeepNewer = true;
  Load();
  const std::string mt1 = Temp / "MT4 one", mt2 = Temp / "MT4 two";
  // A copy newer than the package's in the first terminal, so the install leaves it there.
  WriteText(mt1 + "\\newer.ex4", "the user's newer copy", kModified + 1);
  TInstallRun(Install, Report, {mt1, mt2}).Execute();

  // Documents and Internet shortcuts byte for byte; the document links read back.
  EXPECT_EQ(ReadText(App() + "\\License.rtf"), "{\\rtf1 licence\r\n\\par}\r\n");
  EXPECT_EQ(ReadText(App() + "\\Readme.rtf"), "{\\rtf1 info\r\n\\par}\r\n");
  EXPECT_FALSE(FileExists(App() + "\\What's New.rtf"));
  // The website shortcut gets an http prefix; the contact shortcut joins name and address with
  // angle brackets after mailto.
  EXPECT_EQ(ReadText(Menu() + "\\Alpha Trading Website.url"),
            "[InternetShortcut]\r\nURL=http://www.example.com\r\n\r\n");
  EXPECT_EQ(ReadText(Menu() + "\\Contact Email.url"),
            "[InternetShortcut]\r\nURL=mailto:Support <support@example.com>\r\n\r\n");
  for (const char *name : {"Readme", "License"}) {
    const auto fields = test::ReadLink(Menu() + "\\" + name + ".lnk");
    ASSERT_TRUE(fields) << name;
    EXPECT_EQ(fields->Path, App() + "\\" + name + ".rtf");
    EXPECT_EQ(fields->WorkingDirectory, App());
  }
  // The shortcut written for each terminal points at the copy in the last one.
  const auto a = test::ReadLink(Menu() + "\\A.lnk");
  ASSERT_TRUE(a);
  // The second terminal was installed last, so its copy is the target.
  EXPECT_EQ(a->Path, mt2 + "\\experts\\a.ex4");
  EXPECT_EQ(a->WorkingDirectory, mt2 + "\\experts");

  TPvUninstall uninstall;
  uninstall.LoadFromFile(Exe());
  EXPECT_EQ(uninstall.ProductName, "Alpha EA");
  EXPECT_EQ(uninstall.Banner.FileImage(), Writer.Banner);
  // Only the program and Start menu folders are recorded for removal.
  EXPECT_EQ(uninstall.FoldersToRemove, (std::vector<std::string>{App(), Menu()}));
  const std::vector<std::string> files = uninstall.FilesToRemove;
  // A.lnk is listed once per terminal, the kept file not at all, and the keep-newer file only for
  // the second terminal, where it was written.
  EXPECT_EQ(std::count(files.begin(), files.end(), Menu() + "\\A.lnk"), 2);
  EXPECT_EQ(std::count(files.begin(), files.end(), App() + "\\kept.txt"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), mt1 + "\\newer.ex4"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), mt2 + "\\newer.ex4"), 1);

  // A file of the user's own in a recorded folder, which the run must not touch.
  WriteText(Menu() + "\\my notes.txt", "the user's own");
  const std::vector<std::string> lines = RunLogged(uninstall);
  EXPECT_EQ(lines.back(), "Fertig.");
  for (const std::string &file : files) {
    EXPECT_FALSE(FileExists(file)) << file;
  }
  // A.lnk was recorded once per terminal: the second delete finds it gone.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string &l) { return l.rfind("WARNING", 0) == 0; }),
            1);
  // What remains: the kept file, the user's newer copy and notes, and the program folder that
  // still holds them.
  EXPECT_EQ(ReadText(App() + "\\kept.txt"), "kept");
  EXPECT_EQ(ReadText(mt1 + "\\newer.ex4"), "the user's newer copy");
  EXPECT_TRUE(FileExists(Menu() + "\\my notes.txt"));
  EXPECT_TRUE(DirectoryExists(App()));
  EXPECT_FALSE(TRegKey::Open(TRegRoot::LocalMachine, Key("Alpha EA"), TRegAccess::Read));

  // A second run with the same data warns once for every file, which is gone already.
  const std::vector<std::string> again = RunLogged(uninstall);
  // Every recorded file is gone now, so each delete warns, once per entry.
  EXPECT_EQ(std::count_if(again.begin(), again.end(),
                          [](const std::string &l) { return l.rfind("WARNING", 0) == 0; }),
            static_cast<std::ptrdiff_t>(files.size()));
}

TEST_F(Cycle, ASecondInstallationReplacesTheUninstaller) {
  AddFile("{metatrader}\\first.ex4", "1");
  // A large file so the first uninstaller's size differs from the second's.
  AddFile("{app}\\big.bin", std::string(200000, 'x'));
  Load();
  TInstallRun(Install, Report, {Temp / "MT4"}).Execute();
  const std::int64_t firstSize = static_cast<std::int64_t>(ReadBytes(Exe()).size());

  // Another installer of the product: a small package, another file.
  Writer.Files.clear();
  AddFile("{metatrader}\\second.ex4", "2");
  const std::string setup2 = Temp / "setup2.exe";
  {
    // A 2048-byte program part beginning with "MZ"; WriteInstaller appends the package to it.
    std::vector<std::uint8_t> stub(2048, 0);
    stub[0] = 'M';
    stub[1] = 'Z';
    TWinFile out(setup2, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
    Writer.WriteInstaller(stub, out);
  }
  TPvInstall second;
  second.LoadFromFile(setup2);
  TInstallRun run(second, Report, {Temp / "MT4"});
  run.Execute();

  const Bytes installer = ReadBytes(setup2);
  const Bytes uninstaller = ReadBytes(Exe());
  // The uninstaller is rewritten from the second installer's program part, so its offset is now
  // 2048.
  ASSERT_EQ(StartOffset(Exe()), 2048);
  TMemoryStream data;
  WriteUninstallData(second, run.InstalledItems(), run.InstallRoots(), data);
  EXPECT_EQ(Bytes(uninstaller.begin(), uninstaller.begin() + 2048),
            Bytes(installer.begin(), installer.begin() + 2048));
  EXPECT_EQ(Bytes(uninstaller.begin() + 2048, uninstaller.end()), data.Data());
  EXPECT_NE(static_cast<std::int64_t>(uninstaller.size()), firstSize);
  // No Uninstall.tmp is left in the program folder.
  EXPECT_FALSE(FileExists(App() + "\\Uninstall.tmp"));

  TPvUninstall uninstall;
  uninstall.LoadFromFile(Exe());
  // The new uninstaller lists only the second install's file and its uninstall shortcut.
  EXPECT_EQ(uninstall.FilesToRemove,
            (std::vector<std::string>{Temp / "MT4\\second.ex4", Menu() + "\\Uninstall.lnk"}));
}

} // namespace
} // namespace eapack
