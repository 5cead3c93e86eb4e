// The installer and Uninstall.exe without a window (/S, /TERMINAL, /LOG): what they write, the
// exit codes, and that a wrong or dangerous start writes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {
namespace {

// Splits a CRLF log into lines without their terminators. A final CRLF adds no empty last line
// because the loop stops when start reaches the end. Text without a final CRLF keeps its last
// piece, since substr with npos takes the rest.
std::vector<std::string> LogLines(const std::string &path) {
  std::vector<std::string> lines;
  const std::string text = test::ReadText(path);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 2;
  }
  return lines;
}

// The folder the sample product installs into, under Program Files.
std::string App() { return ProgramFiles() + "\\" + kProduct; }
// A path relative to a terminal folder.
const char *const kExpert = "\\MQL4\\Experts\\SampleTrend.ex4";

class SilentRun : public ::testing::Test {
protected:
  // RemoveLeftovers runs both before and after each test, so a test that failed halfway does not
  // change the next one's starting state.
  void SetUp() override { RemoveLeftovers(); }
  void TearDown() override { RemoveLeftovers(); }
};

TEST_F(SilentRun, InstallsIntoTheGivenTerminalsLogsEveryLineAndUninstallsWithoutAWindow) {
  TTerminalFolder one("MT4 Silent One"), two("MT4 Silent Two");
  TScratchFolder scratch("silent");
  const std::string log = scratch.Path() + "\\install.log";
  // Passes two /TERMINAL switches, the second in lower case, so the installer must accept a
  // repeated switch and match names regardless of case.
  ASSERT_EQ(RunAndWait(SampleInstaller(), "/S /TERMINAL=\"" + one.Path() + "\" /terminal=\"" + two.Path() +
                                              "\" /LOG=\"" + log + "\""),
            0);
  EXPECT_EQ(test::ReadBytes(one.Path() + kExpert),
            test::ReadBytes(SampleFile("MQL4\\Experts\\SampleTrend.ex4")));
  EXPECT_TRUE(FileExists(two.Path() + kExpert));
  EXPECT_FALSE(one.Started()); // nothing is started at the end

  const std::vector<std::string> lines = LogLines(log);
  // The log needs at least the header line, one copy line and the outcome line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "Sample EA v1.2 install");
  EXPECT_EQ(lines.back(), "Outcome: done (exit code 0)");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Copying file " + one.Path() + kExpert + " ..."),
            lines.end());
  // The quiet uninstall string runs the installed Uninstall.exe with /S.
  EXPECT_EQ(UninstallValue("QuietUninstallString"), "\"" + App() + "\\Uninstall.exe\" /S");

  // The quiet uninstall string, run as a package manager would.
  const std::string uninstaller = App() + "\\Uninstall.exe";
  // Done with warnings: the expert's shortcut was recorded once per terminal, so its second delete
  // finds it gone.
  EXPECT_EQ(RunAndWait(uninstaller, "/S /LOG=\"" + scratch.Path() + "\\uninstall.log\""), 4);
  EXPECT_FALSE(FileExists(one.Path() + kExpert));
  EXPECT_FALSE(FileExists(two.Path() + kExpert));
  EXPECT_FALSE(UninstallValue("DisplayName"));
  EXPECT_EQ(LogLines(scratch.Path() + "\\uninstall.log").front(), "Sample EA v1.2 uninstall");
  // The product folder is polled for up to 40 seconds rather than checked once, since it may
  // disappear only after the uninstaller has returned its exit code.
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(App()); }, std::chrono::seconds(40)))
      << "the uninstaller and its folder stay";
}

TEST_F(SilentRun, ATerminalFolderOutsideTheCodePageIsUsedUnderItsOwnName) {
  // "Złoty": the ANSI code page has no "ł", and best fit would make it "Zloty", another folder.
  TScratchFolder scratch("names");
  // The folder is created through the wide API so its name is exact. The installer then receives
  // the same name in UTF-8 on its command line.
  const std::wstring zloty = Utf8ToWide(scratch.Path()) + L"\\Z\u0142oty";
  ASSERT_TRUE(CreateDirectoryW(zloty.c_str(), nullptr));
  const std::string given = scratch.Path() + "\\Z\xC5\x82oty"; // UTF-8
  ASSERT_EQ(RunAndWait(SampleInstaller(), "/S /TERMINAL=\"" + given + "\""), 0);
  EXPECT_FALSE(DirectoryExists(scratch.Path() + "\\Zloty")) << "installed into another folder";
  EXPECT_EQ(test::ReadBytes(given + kExpert), test::ReadBytes(SampleFile("MQL4\\Experts\\SampleTrend.ex4")));
}

TEST_F(SilentRun, TheTextsAreThoseOfLangOrOfTheUsersLanguageElseTheDefault) {
  TTerminalFolder terminal("MT4 Languages");
  TScratchFolder scratch("languages");
  const std::pair<const char *, const char *> runs[] = {
      {" /LANG=ru",
       "\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE. Sample EA \xD1\x83\xD1\x81\xD1\x82\xD0\xB0"
       "\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD."},
      {" /lang=zh-cn",
       "\xE5\xAE\x8C\xE6\x88\x90\xE3\x80\x82Sample EA \xE5\xB7\xB2\xE5\xAE\x89\xE8\xA3\x85\xE3\x80\x82"},
      {" /LANG=fr", "Done. Sample EA is installed."}, // one it lacks: the default
      {"", "Done. Sample EA is installed."},          // the test's Windows is English
  };
  // Every run writes to the same log path, so each check reads only the latest run's lines.
  for (const auto &[lang, done] : runs) {
    const std::string log = scratch.Path() + "\\install.log";
    ASSERT_EQ(
        RunAndWait(SampleInstaller(), "/S /TERMINAL=\"" + terminal.Path() + "\" /LOG=\"" + log + "\"" + lang),
        0)
        << lang;
    const std::vector<std::string> lines = LogLines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), done), lines.end()) << lang; // each run over the last
  }
  // An unknown language code gives exit code 2, the same code as the other wrong usages in
  // ExitCodesTellWhatHappened.
  EXPECT_EQ(RunAndWait(SampleInstaller(), "/S /LANG=xx"), 2) << "an unknown code is a wrong usage";
}

TEST_F(SilentRun, TheWizardLogsTheLinesItShowsAndTheSilentRunTheSameLines) {
  TTerminalFolder one("MT4 Log One"), two("MT4 Log Two");
  TScratchFolder scratch("logs");
  const std::string terminals = "/TERMINAL=\"" + one.Path() + "\" /TERMINAL=\"" + two.Path() + "\"";
  std::vector<std::wstring> shown;
  {
    // The driver lives in its own block, so the wizard has exited and its log is complete before
    // the log is read.
    TWizardDriver wizard(SampleInstaller(), terminals + " /LOG=\"" + scratch.Path() + "\\wizard.log\"");
    wizard.Click(kIdNextButton); // information
    wizard.Click(kIdNextButton); // licence
    wizard.Click(kIdAcceptRadio);
    wizard.Click(kIdNextButton); // the given terminal folders, ticked
    EXPECT_EQ(wizard.ListItems(kIdTerminalList),
              (std::vector<TListItem>{{Utf8ToWide(one.Path()), true}, {Utf8ToWide(two.Path()), true}}));
    wizard.Click(kIdNextButton); // ready
    wizard.Click(kIdNextButton); // progress: the run
    // These are the lines the progress page shows once the run has finished.
    shown = wizard.Lines(kIdProgressLog);
    PostMessageW(wizard.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(wizard.WaitForExit(std::chrono::seconds(30)), 0u);
  }
  const std::vector<std::string> wizardLog = LogLines(scratch.Path() + "\\wizard.log");
  // The log holds the shown lines plus one header line before them and one outcome line after,
  // hence the + 2.
  ASSERT_EQ(wizardLog.size(), shown.size() + 2);
  EXPECT_EQ(wizardLog.front(), "Sample EA v1.2 install");
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(wizardLog[i + 1], WideToUtf8(shown[i]));
  EXPECT_EQ(wizardLog.back(), "Outcome: done (exit code 0)");

  // The product goes, the terminal folders stay for the second run (the files it kept when newer
  // go too, so that the second run writes what the first wrote).
  for (const TTerminalFolder *terminal : {&one, &two})
    test::DeleteTree(Utf8ToWide(terminal->Path() + "\\MQL4"));
  DeleteKeyTree(TRegRoot::LocalMachine, UninstallKey());
  test::DeleteTree(Utf8ToWide(App()));
  test::DeleteTree(Utf8ToWide(CommonPrograms() + "\\" + kProduct));
  // The second run gets the same terminals in the same order, so its log must match the wizard's
  // log line for line.
  ASSERT_EQ(RunAndWait(SampleInstaller(), "/S " + terminals + " /LOG=\"" + scratch.Path() + "\\silent.log\""),
            0);
  EXPECT_EQ(LogLines(scratch.Path() + "\\silent.log"), wizardLog);
}

TEST_F(SilentRun, AWrongUsageInAWizardStartIsShownWithTheUsage) {
  // Starts the installer with a window on the test desktop and a /TERMINAL switch that has no
  // value.
  const std::optional<TStartedProcess> started = StartOnTestDesktop(SampleInstaller(), "/Terminal");
  ASSERT_TRUE(started);
  const HANDLE process = started->Process.Raw();
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        // "#32770" is the window class of standard dialog boxes, which message boxes use.
        box = VisibleWindowOf(started->Id, L"#32770");
        return box != nullptr;
      },
      std::chrono::seconds(20)))
      << "no message box";
  const std::vector<std::wstring> texts = TWizardDriver::ControlTexts(box);
  std::wstring all;
  for (const std::wstring &text : texts)
    all += text + L"\n";
  EXPECT_NE(all.find(L"/TERMINAL needs a value"), std::wstring::npos) << WideToUtf8(all);
  EXPECT_NE(all.find(L"Usage:"), std::wstring::npos) << WideToUtf8(all);
  PostMessageW(box, WM_CLOSE, 0, 0);
  // Closing the box must end the process with the wrong-usage code 2, having installed nothing.
  ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  EXPECT_EQ(code, 2u);
  EXPECT_FALSE(DirectoryExists(App()));
}

TEST_F(SilentRun, WithoutTerminalsGivenInstallsIntoTheScannedOnes) {
  TTerminalFolder scanned("MT4 Silent Scanned");
  // Uses a lowercase /s and gives no /TERMINAL, so the installer has to find the terminal itself.
  ASSERT_EQ(RunAndWait(SampleInstaller(), "/s"), 0);
  EXPECT_TRUE(FileExists(scanned.Path() + kExpert));
}

TEST_F(SilentRun, ExitCodesTellWhatHappened) {
  TTerminalFolder terminal("MT4 Silent Codes");
  TScratchFolder scratch("codes");
  const std::string given = "/S /TERMINAL=\"" + terminal.Path() + "\"";

  // Wrong usage and a missing terminal folder: nothing is written.
  for (const std::string &arguments : {std::string("/S /QUIET"), std::string("/S /LOG="),
                                       "/S /TERMINAL=\"" + scratch.Path() + "\\missing\""})
    EXPECT_EQ(RunAndWait(SampleInstaller(), arguments), 2) << arguments;
  EXPECT_FALSE(DirectoryExists(App()));

  // Damaged: the package cannot be loaded (its banner is no picture).
  const std::string damaged = scratch.Path() + "\\damaged.exe";
  std::vector<std::uint8_t> bytes = test::ReadBytes(SampleInstaller());
  // These are the three bytes that open a JPEG file.
  const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
  // A little-endian 32-bit value read at offset 136 sets where the search for the banner starts,
  // so bytes before it stay untouched.
  const std::size_t package = bytes[136] | bytes[137] << 8 | bytes[138] << 16 | bytes[139] << 24;
  const auto banner = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(package), bytes.end(),
                                  std::begin(jpeg), std::end(jpeg));
  ASSERT_NE(banner, bytes.end());
  // Zeroing the first 64 bytes of the picture keeps the file's length but makes the banner
  // unreadable, which must give exit code 1.
  std::fill(banner, banner + 64, std::uint8_t{0});
  test::WriteBytes(damaged, bytes);
  EXPECT_EQ(RunAndWait(damaged, given), 1);
  EXPECT_FALSE(DirectoryExists(App()));

  // A running terminal: nothing is written.
  {
    // The running terminal exists only inside this block, so the later runs see none.
    TRunningTerminal running;
    EXPECT_EQ(RunAndWait(SampleInstaller(), given), 3);
  }
  EXPECT_FALSE(DirectoryExists(App()));
  EXPECT_FALSE(FileExists(terminal.Path() + kExpert));

  // A target that cannot be replaced: done, with a warning.
  ForceDirectories(terminal.Path() + "\\MQL4\\Experts");
  test::WriteText(terminal.Path() + kExpert, "old");
  // Because the old file is read-only it cannot be replaced. The run carries on, ends with code 4
  // and keeps the old text.
  SetFileAttributesW(Utf8ToWide(terminal.Path() + kExpert).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(RunAndWait(SampleInstaller(), given), 4);
  EXPECT_EQ(test::ReadText(terminal.Path() + kExpert), "old");
  // The attribute is reset so the file can be deleted when the test cleans up.
  SetFileAttributesW(Utf8ToWide(terminal.Path() + kExpert).c_str(), FILE_ATTRIBUTE_NORMAL);

  // A file where the run needs a folder: the run fails.
  TTerminalFolder blocked("MT4 Silent Blocked");
  // A file named MQL4 stands where the run must create a folder, so the run fails with exit code
  // 5.
  test::WriteText(blocked.Path() + "\\MQL4", "in the way");
  EXPECT_EQ(RunAndWait(SampleInstaller(), "/S /TERMINAL=\"" + blocked.Path() + "\""), 5);
}

} // namespace
} // namespace eapack::e2e
