// The sample product installed through every page of the wizard into two terminals, checked on
// disk, in the Start menu and in the registry, and removed again through its Uninstall.exe. The
// installer is built with a sign command, so its uninstaller is the signed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "package/Signature.h"
#include "package/SubStreams.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "windows/ShellLinkTestSupport.h"
#include "windows/TestFiles.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {
namespace {

using namespace std::chrono_literals;

const std::wstring kIndent = L"        ";

// The sample's files that go into every terminal: source in the sample folder, target below the
// terminal folder. The preset is kept when the product is uninstalled.
const std::vector<std::pair<std::string, std::string>> kTerminalFiles = {
    {"MQL4/Experts/SampleTrend.ex4", "MQL4\\Experts\\SampleTrend.ex4"},
    {"MQL4/Experts/SampleTrend.mq4", "MQL4\\Experts\\SampleTrend.mq4"},
    {"MQL4/Indicators/SampleBands.ex4", "MQL4\\Indicators\\SampleBands.ex4"},
    {"MQL4/Indicators/SampleBands.mq4", "MQL4\\Indicators\\SampleBands.mq4"},
    {"MQL4/Scripts/SampleCloseAll.ex4", "MQL4\\Scripts\\SampleCloseAll.ex4"},
    {"MQL4/Scripts/SampleCloseAll.mq4", "MQL4\\Scripts\\SampleCloseAll.mq4"},
    {"MQL4/Presets/SampleTrend.set", "MQL4\\Presets\\SampleTrend.set"},
};
const std::string kKeptFile = "MQL4\\Presets\\SampleTrend.set";

std::wstring W(const std::string &ansi) { return Utf8ToWide(ansi); }

std::vector<std::wstring> Texts(const std::vector<TListItem> &items) {
  std::vector<std::wstring> texts;
  for (const TListItem &item : items)
    texts.push_back(item.Text);
  return texts;
}

void ExpectButtons(const TWizardDriver &wizard, bool prev, bool next, bool cancel,
                   const std::wstring &caption) {
  EXPECT_EQ(wizard.Enabled(kIdPrevButton), prev);
  EXPECT_EQ(wizard.Enabled(kIdNextButton), next);
  EXPECT_EQ(wizard.Enabled(kIdCancelButton), cancel);
  EXPECT_EQ(wizard.Text(kIdCancelButton), caption);
}

// The first line of a rich-text viewer: its document's heading, shown as text rather than as RTF.
std::wstring FirstLine(const TWizardDriver &wizard, int id) {
  const std::wstring text = wizard.Text(id);
  return text.substr(0, text.find_first_of(L"\r\n"));
}

class InstallCycle : public ::testing::Test {
protected:
  void SetUp() override { RemoveLeftovers(); }
  void TearDown() override { RemoveLeftovers(); }

  const std::string App = ProgramFiles() + "\\" + kProduct;
  const std::string Menu = CommonPrograms() + "\\" + kProduct;

  std::vector<std::wstring> ReadySummary(const std::vector<std::wstring> &ticked) const {
    std::vector<std::wstring> lines = {L"Program Name", kIndent + L"Sample EA v1.2 Build 37", L"",
                                       L"Target Folder(s)"};
    for (const std::wstring &folder : ticked)
      lines.push_back(kIndent + folder);
    for (const std::wstring &line :
         {std::wstring(), std::wstring(L"Program Folder"), kIndent + W(App), std::wstring(),
          std::wstring(L"Start Menu Folder"), kIndent + L"Sample EA"})
      lines.push_back(line);
    return lines;
  }

  // What the install run reports, terminal by terminal in list order, then the program that runs
  // after the files, the settings, the documents and links, and the uninstaller.
  std::vector<std::wstring> InstallLog(const std::vector<std::string> &terminals) const {
    std::vector<std::wstring> lines;
    for (std::size_t t = 0; t < terminals.size(); ++t) {
      for (const auto &file : kTerminalFiles)
        lines.push_back(W("Copying file " + terminals[t] + "\\" + file.second + " ..."));
      if (t == 0) // a target outside the terminal is written once
        lines.push_back(W("Copying file " + App + "\\Readme.txt ..."));
    }
    lines.push_back(L"Executing Sample EA check ...");
    for (const std::string &terminal : terminals)
      lines.push_back(W("Overriding MetaTrader settings in " + terminal + " ..."));
    for (const char *document : {"Readme", "License", "What's New"}) {
      lines.push_back(W("Copying file " + App + "\\" + document + ".rtf ..."));
      lines.push_back(W("Creating shortcut " + Menu + "\\" + document + ".lnk ..."));
    }
    lines.push_back(W("Creating shortcut " + Menu + "\\Example Trading Tools Website.url ..."));
    lines.push_back(W("Creating shortcut " + Menu + "\\Contact Email.url ..."));
    lines.push_back(L"Creating unistaller ...");
    lines.push_back(L"Registering unistaller ...");
    lines.push_back(L"Done. Sample EA is installed.");
    return lines;
  }

  // What the uninstall run reports: the recorded files in install order (the expert's shortcut,
  // written once per terminal, is gone at its second turn), then the two folders and the entry.
  std::vector<std::wstring> UninstallLog(const std::vector<std::string> &terminals) const {
    std::vector<std::wstring> lines;
    const auto remove = [&](const std::string &path) { lines.push_back(W("Delete file " + path + " ...")); };
    const std::string expertLink = Menu + "\\SampleTrend expert.lnk";
    for (std::size_t t = 0; t < terminals.size(); ++t) {
      for (const auto &file : kTerminalFiles) {
        if (file.second == kKeptFile)
          continue;
        remove(terminals[t] + "\\" + file.second);
        if (file.second == "MQL4\\Experts\\SampleTrend.ex4") {
          remove(expertLink);
          if (t > 0)
            lines.push_back(W("WARNING: Unable to delete file " + expertLink + " ..."));
        }
      }
      if (t == 0) {
        remove(App + "\\Readme.txt");
        remove(Menu + "\\Sample EA readme.lnk");
      }
    }
    for (const char *document : {"Readme", "License", "What's New"}) {
      remove(App + "\\" + document + ".rtf");
      remove(Menu + "\\" + document + ".lnk");
    }
    remove(Menu + "\\Example Trading Tools Website.url");
    remove(Menu + "\\Contact Email.url");
    remove(Menu + "\\Uninstall.lnk");
    lines.push_back(W("Remove folder " + App + " ..."));
    lines.push_back(W("Remove folder " + Menu + " ..."));
    lines.push_back(L"Unregistering uninstaller ...");
    lines.push_back(L"Done.");
    return lines;
  }
};

TEST_F(InstallCycle, TheSampleGoesIntoTwoTerminalsAndLeavesWithItsUninstaller) {
  const TTerminalFolder first("A"), second("B");
  std::vector<std::string> terminals; // in the order of the wizard's list, which is the file system's
  {
    // Signed, with a signed uninstaller: the wizard takes it as any other.
    TWizardDriver wizard(SignedSampleInstaller());

    // Welcome
    EXPECT_EQ(wizard.Caption(), L"Sample EA - Setup");
    EXPECT_EQ(wizard.Text(kIdWelcomeHeading), L"Welcome to the Sample EA v1.2 Installation Wizard");
    EXPECT_TRUE(wizard.Showing(kIdWelcomeHeading));
    EXPECT_FALSE(wizard.Showing(kIdFinishHeading));
    EXPECT_EQ(wizard.Text(kIdNextButton), L"Next >>");
    EXPECT_EQ(wizard.Text(kIdPrevButton), L"<< Prev");
    ExpectButtons(wizard, false, true, true, L"&Cancel");
    wizard.Screenshot(ShotPath("install-1-welcome"));

    // Information
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdInfoText));
    EXPECT_EQ(wizard.Text(kIdInfoTitle), L"Information");
    EXPECT_EQ(FirstLine(wizard, kIdInfoText), L"Before you install");
    ExpectButtons(wizard, true, true, true, L"&Cancel");
    wizard.Screenshot(ShotPath("install-2-information"));

    // Licence: declined at first, and Next follows the choice.
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdLicenseText));
    EXPECT_EQ(FirstLine(wizard, kIdLicenseText), L"Sample EA - Licence Agreement");
    EXPECT_TRUE(wizard.Checked(kIdDeclineRadio));
    EXPECT_FALSE(wizard.Enabled(kIdNextButton));
    wizard.Click(kIdDeclineRadio);
    EXPECT_FALSE(wizard.Enabled(kIdNextButton));
    wizard.Screenshot(ShotPath("install-3-licence"));
    wizard.Click(kIdAcceptRadio);
    EXPECT_TRUE(wizard.Checked(kIdAcceptRadio));
    EXPECT_TRUE(wizard.Enabled(kIdNextButton));

    // Terminal folders: both found and ticked (a warning box would fail the click).
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdTerminalList));
    const std::vector<TListItem> found = wizard.ListItems(kIdTerminalList);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].Checked && found[1].Checked);
    std::vector<std::wstring> sorted = Texts(found);
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<std::wstring>{W(first.Path()), W(second.Path())}));
    for (const TListItem &item : found)
      terminals.push_back(WideToUtf8(item.Text));
    wizard.Screenshot(ShotPath("install-4-folders"));

    // Untick the second; a terminal made after the scan must not show up when we come back.
    wizard.ToggleListItem(kIdTerminalList, 1);
    EXPECT_FALSE(wizard.ListItems(kIdTerminalList)[1].Checked);
    const TTerminalFolder late("C");
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdReadySummary));
    EXPECT_EQ(wizard.Lines(kIdReadySummary), ReadySummary({found[0].Text}));

    wizard.Click(kIdPrevButton);
    ASSERT_TRUE(wizard.Showing(kIdTerminalList));
    EXPECT_EQ(wizard.ListItems(kIdTerminalList),
              (std::vector<TListItem>{{found[0].Text, true}, {found[1].Text, false}}));
    wizard.ToggleListItem(kIdTerminalList, 1);

    // Ready, rebuilt with both folders.
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdReadySummary));
    EXPECT_EQ(wizard.Lines(kIdReadySummary), ReadySummary(Texts(found)));
    ExpectButtons(wizard, true, true, true, L"&Cancel");
    wizard.Screenshot(ShotPath("install-5-ready"));

    // Progress: the run happens within the click.
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdProgressLog));
    EXPECT_EQ(wizard.Lines(kIdProgressLog), InstallLog(terminals));
    EXPECT_EQ(wizard.ProgressPosition(kIdProgressBar), 100);
    ExpectButtons(wizard, false, true, false, L"&Cancel");
    wizard.Screenshot(ShotPath("install-6-progress"));

    // What's new, reached from the progress page: Cancel stays disabled.
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdNewsText));
    EXPECT_EQ(FirstLine(wizard, kIdNewsText), L"What's new in 1.2");
    ExpectButtons(wizard, true, true, false, L"&Cancel");
    wizard.Screenshot(ShotPath("install-7-news"));

    // Finish: the first terminal offered to run.
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdFinishHeading));
    EXPECT_FALSE(wizard.Showing(kIdWelcomeHeading));
    EXPECT_EQ(wizard.Text(kIdFinishHeading), L"Installation complete \u2013 Sample EA is ready");
    EXPECT_EQ(wizard.Text(kIdFinishBody),
              L"The wizard has finished installing Sample EA to your computer. You "
              L"can now launch the MetaTrader application to see Sample EA in "
              L"action.");
    EXPECT_TRUE(wizard.Showing(kIdRunTerminalCheck));
    EXPECT_TRUE(wizard.Checked(kIdRunTerminalCheck));
    EXPECT_EQ(wizard.Text(kIdRunTerminalCheck), L"Start this MetaTrader terminal now.");
    EXPECT_EQ(wizard.ComboItems(kIdRunTerminalChoice), Texts(found));
    EXPECT_EQ(wizard.ComboIndex(kIdRunTerminalChoice), 0);
    ExpectButtons(wizard, true, false, true, L"Finish");
    wizard.Screenshot(ShotPath("install-8-finish"));

    // Finish with the run unticked: the wizard ends and starts no terminal.
    wizard.Click(kIdRunTerminalCheck);
    EXPECT_FALSE(wizard.Checked(kIdRunTerminalCheck));
    wizard.Click(kIdCancelButton);
    EXPECT_EQ(wizard.WaitForExit(30s), 0u);
    EXPECT_FALSE(WaitUntil([&] { return first.Started() || second.Started(); }, 1s));
  }

  // Files with the sample's bytes, links, the uninstall entry and the uninstaller.
  for (const std::string &terminal : terminals)
    for (const auto &[source, target] : kTerminalFiles)
      EXPECT_EQ(test::ReadText(terminal + "\\" + target), test::ReadText(SampleFile(source))) << target;
  EXPECT_EQ(test::ReadText(App + "\\Readme.txt"), test::ReadText(SampleFile("app/Readme.txt")));
  for (const auto &[link, target] :
       {std::pair{Menu + "\\SampleTrend expert.lnk", terminals.back() + "\\MQL4\\Experts\\SampleTrend.ex4"},
        std::pair{Menu + "\\Sample EA readme.lnk", App + "\\Readme.txt"},
        std::pair{Menu + "\\Readme.lnk", App + "\\Readme.rtf"},
        std::pair{Menu + "\\Uninstall.lnk", App + "\\Uninstall.exe"}}) {
    const auto fields = test::ReadLink(link);
    ASSERT_TRUE(fields) << link;
    EXPECT_EQ(fields->Path, target);
  }
  EXPECT_EQ(UninstallValue("DisplayName"), kProduct);
  EXPECT_EQ(UninstallValue("Publisher"), "Example Trading Tools");
  EXPECT_EQ(UninstallValue("UninstallString"), "\"" + App + "\\Uninstall.exe\"");
  ASSERT_TRUE(FileExists(App + "\\Uninstall.exe"));
  {
    // The signed uninstaller as the sign command left it, its data in the file beside it.
    const test::Bytes program = test::ReadBytes(App + "\\Uninstall.exe");
    TBufferStream stream(program.data(), program.size());
    EXPECT_TRUE(TrailingCertificateTable(stream, static_cast<std::int64_t>(program.size()),
                                         static_cast<std::int64_t>(program.size()) - 1024));
    EXPECT_EQ(ReadStartOffset(stream), 0);
    EXPECT_TRUE(FileExists(App + "\\Uninstall.dat"));
  }

  {
    TWizardDriver uninstaller(App + "\\Uninstall.exe");
    EXPECT_EQ(uninstaller.Caption(), L"Sample EA - Uninstall");
    EXPECT_EQ(uninstaller.Text(kIdWelcomeHeading), L"Welcome to the Sample EA v1.2 Uninstallation Wizard");
    ExpectButtons(uninstaller, false, true, true, L"&Cancel");
    uninstaller.Screenshot(ShotPath("uninstall-1-welcome"));

    // Next goes straight to the run.
    uninstaller.Click(kIdNextButton);
    ASSERT_TRUE(uninstaller.Showing(kIdProgressLog));
    EXPECT_EQ(uninstaller.Text(kIdProgressTitle), L"Uninstallation in Progress");
    EXPECT_EQ(uninstaller.Lines(kIdProgressLog), UninstallLog(terminals));
    EXPECT_EQ(uninstaller.ProgressPosition(kIdProgressBar), 100);
    ExpectButtons(uninstaller, false, true, false, L"&Cancel");
    uninstaller.Screenshot(ShotPath("uninstall-2-progress"));

    uninstaller.Click(kIdNextButton);
    ASSERT_TRUE(uninstaller.Showing(kIdFinishHeading));
    EXPECT_EQ(uninstaller.Text(kIdFinishHeading), L"Uninstallation Complete");
    EXPECT_FALSE(uninstaller.Showing(kIdRunTerminalCheck));
    EXPECT_FALSE(uninstaller.Showing(kIdRunTerminalChoice));
    ExpectButtons(uninstaller, true, false, true, L"Finish");
    uninstaller.Screenshot(ShotPath("uninstall-3-finish"));
    uninstaller.Click(kIdCancelButton);
    // Done with warnings (4): the expert's shortcut, recorded once per terminal, was gone at its
    // second turn.
    EXPECT_EQ(uninstaller.WaitForExit(30s), 4u);
  }

  for (const std::string &terminal : terminals)
    for (const auto &file : kTerminalFiles)
      EXPECT_EQ(FileExists(terminal + "\\" + file.second), file.second == kKeptFile) << file.second;
  EXPECT_FALSE(DirectoryExists(Menu));
  EXPECT_FALSE(UninstallValue("DisplayName"));
  // The uninstaller goes once it has ended, and its folder with it.
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(App); }, 30s)) << test::Entries(App).size();
}

} // namespace
} // namespace eapack::e2e
