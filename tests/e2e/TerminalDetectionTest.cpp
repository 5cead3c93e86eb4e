// The wizard and the terminals on the machine: a running terminal holds it on its welcome page, no
// terminal found gives the default folder and one warning, and the folder browser adds a folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "windows/TestFiles.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {
namespace {

using namespace std::chrono_literals;

class TerminalDetection : public ::testing::Test {
protected:
  void SetUp() override { RemoveLeftovers(); }
  void TearDown() override { RemoveLeftovers(); }

  // From the welcome page to the licence page, accepted.
  static void ToAcceptedLicence(TWizardDriver &wizard) {
    wizard.Click(kIdNextButton);
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdAcceptRadio));
    wizard.Click(kIdAcceptRadio);
  }
};

TEST_F(TerminalDetection, ARunningTerminalKeepsTheWizardOnItsWelcomePageUntilItCloses) {
  TRunningTerminal terminal;
  TWizardDriver wizard(SampleInstaller());
  EXPECT_TRUE(wizard.Showing(kIdWelcomeHeading)) << "no check is made before the first page";

  wizard.PostClick(kIdNextButton);
  TWizardDriver::Screenshot(wizard.WaitForDialog(), ShotPath("dialog-terminal-running"));
  const TDialogText box = wizard.AnswerMessageBox();
  EXPECT_EQ(box.Caption, L"Error");
  EXPECT_EQ(box.Text,
            L"The wizard detect a MetaTrader program currently running.\r\nPlease close the program "
            L"and then click OK to continue.");
  wizard.Sync();
  EXPECT_TRUE(wizard.Showing(kIdWelcomeHeading));
  EXPECT_FALSE(wizard.Showing(kIdInfoText));
  EXPECT_FALSE(wizard.Enabled(kIdPrevButton));

  terminal.Close();
  wizard.Click(kIdNextButton);
  EXPECT_TRUE(wizard.Showing(kIdInfoText));
}

TEST_F(TerminalDetection, WithoutTerminalsTheDefaultFolderIsTickedAndTheWarningComesOnce) {
  for (const std::string &name : test::Entries(ProgramFiles()))
    ASSERT_FALSE(FileExists(ProgramFiles() + "\\" + name + "\\terminal.exe"))
        << "a terminal is installed: " << name;
  TWizardDriver wizard(SampleInstaller());
  ASSERT_NO_FATAL_FAILURE(ToAcceptedLicence(wizard));

  // The scan warns while the licence page is still in front.
  wizard.PostClick(kIdNextButton);
  TWizardDriver::Screenshot(wizard.WaitForDialog(), ShotPath("dialog-no-terminal"));
  const TDialogText box = wizard.AnswerMessageBox();
  EXPECT_EQ(box.Caption, L"Warning");
  EXPECT_EQ(box.Text,
            L"We cannot find any MetaTrader folder in this computer.\r\nWe add a default folder so you "
            L"can continue with the installation,\r\nand install MetaTrader later.");
  ASSERT_TRUE(WaitUntil([&] { return wizard.Showing(kIdTerminalList); }, 20s));
  const std::vector<TListItem> entries = {{Utf8ToWide(ProgramFiles() + "\\MetaTrader 4"), true}};
  EXPECT_EQ(wizard.ListItems(kIdTerminalList), entries);
  wizard.Screenshot(ShotPath("install-4-folders-default"));

  // Back and forth: no second scan, no second warning (a box would fail the click).
  wizard.Click(kIdPrevButton);
  wizard.Click(kIdNextButton);
  EXPECT_EQ(wizard.ListItems(kIdTerminalList), entries);
}

TEST_F(TerminalDetection, AFolderChosenInTheFolderBrowserIsAddedTickedAndBecomesATarget) {
  const TTerminalFolder terminal("A");
  // Below Program Files: Wine's folder browser cannot select a folder below the user's profile.
  // Named in scripts beyond any one code page: "Broker Терминал 交易".
  const TTerminalFolder chosen("Broker \xD0\xA2\xD0\xB5\xD1\x80\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBB "
                               "\xE4\xBA\xA4\xE6\x98\x93",
                               false);
  TWizardDriver wizard(SampleInstaller());
  ASSERT_NO_FATAL_FAILURE(ToAcceptedLicence(wizard));
  wizard.Click(kIdNextButton);
  ASSERT_TRUE(wizard.Showing(kIdTerminalList));
  EXPECT_EQ(wizard.Text(kIdAddTerminalButton), L" Add a MetaTrader folder");

  wizard.PostClick(kIdAddTerminalButton);
  HWND browser = wizard.WaitForDialog();
  EXPECT_FALSE(IsWindowEnabled(wizard.Window())) << "the browser is modal";
  const std::vector<std::wstring> texts = TWizardDriver::ControlTexts(browser);
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"Select MetaTrader Folder"), texts.end());
  const std::string programFiles = ProgramFiles();
  EXPECT_EQ(wizard.FolderBrowserSelection(browser),
            Utf8ToWide(programFiles.substr(programFiles.rfind('\\') + 1)))
      << "the browser starts at Program Files";
  TWizardDriver::Screenshot(browser, ShotPath("dialog-folder-browser"));
  wizard.ChooseFolder(Utf8ToWide(chosen.Path()));
  wizard.Sync();
  EXPECT_EQ(wizard.ListItems(kIdTerminalList),
            (std::vector<TListItem>{{Utf8ToWide(terminal.Path()), true}, {Utf8ToWide(chosen.Path()), true}}));

  // The added folder is one of the targets, though it holds no terminal.exe.
  wizard.Click(kIdNextButton);
  const std::vector<std::wstring> summary = wizard.Lines(kIdReadySummary);
  ASSERT_GE(summary.size(), 6u);
  EXPECT_EQ(summary[4], L"        " + Utf8ToWide(terminal.Path()));
  EXPECT_EQ(summary[5], L"        " + Utf8ToWide(chosen.Path()));

  wizard.Click(kIdCancelButton);
  EXPECT_EQ(wizard.WaitForExit(30s), 0u);
  EXPECT_FALSE(DirectoryExists(ProgramFiles() + "\\" + kProduct)) << "Cancel installs nothing";
}

} // namespace
} // namespace eapack::e2e
