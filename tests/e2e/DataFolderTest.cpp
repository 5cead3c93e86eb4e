// Terminals that keep their MQL4 tree in a data folder of the user: the wizard finds them through
// the origin.txt files of those folders, shows where the files go, the install writes the sample's
// MQL4 files there and the uninstaller removes them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "windows/TestFiles.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {
namespace {

using namespace std::chrono_literals;

// The sample's files below {mt4data}: source in the sample folder, path below the data folder. The
// preset stays when the product is uninstalled.
const std::vector<std::pair<std::string, std::string>> kMql4Files = {
    {"MQL4/Experts/SampleTrend.ex4", "MQL4\\Experts\\SampleTrend.ex4"},
    {"MQL4/Experts/SampleTrend.mq4", "MQL4\\Experts\\SampleTrend.mq4"},
    {"MQL4/Indicators/SampleBands.ex4", "MQL4\\Indicators\\SampleBands.ex4"},
    {"MQL4/Indicators/SampleBands.mq4", "MQL4\\Indicators\\SampleBands.mq4"},
    {"MQL4/Scripts/SampleCloseAll.ex4", "MQL4\\Scripts\\SampleCloseAll.ex4"},
    {"MQL4/Scripts/SampleCloseAll.mq4", "MQL4\\Scripts\\SampleCloseAll.mq4"},
    {"MQL4/Presets/SampleTrend.set", "MQL4\\Presets\\SampleTrend.set"},
};
const std::string kKeptFile = "MQL4\\Presets\\SampleTrend.set";
const std::string kExpert = "\\MQL4\\Experts\\SampleTrend.ex4";

// The path as a terminal writes it into origin.txt: UTF-16 LE after its byte-order mark.
std::string Utf16Origin(const std::string &path) {
  std::string bytes = "\xFF\xFE";
  for (const wchar_t c : Utf8ToWide(path)) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

std::wstring W(const std::string &ansi) { return Utf8ToWide(ansi); }

class DataFolders : public ::testing::Test {
protected:
  void SetUp() override { RemoveLeftovers(); }
  void TearDown() override { RemoveLeftovers(); }
};

TEST_F(DataFolders, TheSampleGoesIntoEachTerminalsDataFolderAndLeavesWithItsUninstaller) {
  const TTerminalFolder ran("Ran");            // under Program Files, has run: it has a data folder
  const TTerminalFolder neverRan("Never Ran"); // under Program Files, has not run yet: none
  const TTerminalFolder elsewhere(DriveRoot(), "Brokers MT4", "terminal.exe");
  const TTerminalFolder mt5(DriveRoot(), "MT5", "terminal64.exe");
  const TTerminalDataFolder ranData("0A", Utf16Origin(ran.Path()));
  // Written by hand: UTF-8 without a mark, a trailing backslash and a line break.
  const TTerminalDataFolder elsewhereData("1B", elsewhere.Path() + "\\\r\n");
  const TTerminalDataFolder mt5Data("2C", Utf16Origin(mt5.Path()));
  const TTerminalDataFolder shared("Common", std::nullopt); // the terminals' shared folder: no origin
  const std::string app = ProgramFiles() + "\\" + kProduct;

  std::vector<std::string> terminals;
  {
    TWizardDriver wizard(SampleInstaller());
    wizard.Click(kIdNextButton); // information
    wizard.Click(kIdNextButton); // licence
    wizard.Click(kIdAcceptRadio);
    wizard.Click(kIdNextButton); // terminal folders: a warning box would fail the click

    // The scan's two in the file system's order, then the one a data folder names; not the
    // MetaTrader 5 folder.
    ASSERT_TRUE(wizard.Showing(kIdTerminalList));
    const std::vector<TListItem> found = wizard.ListItems(kIdTerminalList);
    ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
    std::vector<std::wstring> scanned = {found[0].Text, found[1].Text};
    std::sort(scanned.begin(), scanned.end());
    std::vector<std::wstring> expected = {W(ran.Path()), W(neverRan.Path())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(found[2].Text, W(elsewhere.Path()));
    for (const TListItem &item : found) {
      EXPECT_TRUE(item.Checked) << WideToUtf8(item.Text);
      terminals.push_back(WideToUtf8(item.Text));
    }
    wizard.Screenshot(ShotPath("data-folders-1-folders"));

    // The ready page: each terminal folder, with its data folder below it when it has one.
    wizard.Click(kIdNextButton);
    ASSERT_TRUE(wizard.Showing(kIdReadySummary));
    const std::vector<std::wstring> summary = wizard.Lines(kIdReadySummary);
    std::vector<std::wstring> folders;
    for (const std::string &terminal : terminals) {
      folders.push_back(L"        " + W(terminal));
      if (terminal == ran.Path())
        folders.push_back(L"          -> " + W(ranData.Path()));
      if (terminal == elsewhere.Path())
        folders.push_back(L"          -> " + W(elsewhereData.Path()));
    }
    ASSERT_GE(summary.size(), 4 + folders.size() + 1);
    EXPECT_EQ(summary[3], L"Target Folder(s)");
    EXPECT_EQ(std::vector<std::wstring>(summary.begin() + 4, summary.begin() + 4 + folders.size()), folders);
    EXPECT_EQ(summary[4 + folders.size()], L"");
    wizard.Screenshot(ShotPath("data-folders-2-ready"));

    wizard.Click(kIdNextButton); // progress: the run
    ASSERT_TRUE(wizard.Showing(kIdProgressLog));
    const std::vector<std::wstring> log = wizard.Lines(kIdProgressLog);
    EXPECT_NE(std::find(log.begin(), log.end(), W("Copying file " + ranData.Path() + kExpert + " ...")),
              log.end());
    PostMessageW(wizard.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(wizard.WaitForExit(30s), 0u);
  }

  // Where each terminal reads its MQL4 tree from: the data folder, else the terminal folder.
  const std::pair<const TTerminalFolder *, std::string> places[] = {
      {&ran, ranData.Path()}, {&neverRan, neverRan.Path()}, {&elsewhere, elsewhereData.Path()}};
  for (const auto &[terminal, place] : places) {
    for (const auto &[source, target] : kMql4Files)
      EXPECT_EQ(test::ReadText(place + "\\" + target), test::ReadText(SampleFile(source))) << place << target;
    if (place != terminal->Path()) {
      EXPECT_FALSE(DirectoryExists(terminal->Path() + "\\MQL4")) << terminal->Path();
    }
  }
  EXPECT_FALSE(FileExists(mt5Data.Path() + kExpert));
  EXPECT_FALSE(DirectoryExists(mt5.Path() + "\\MQL4"));
  EXPECT_EQ(test::ReadText(app + "\\Readme.txt"), test::ReadText(SampleFile("app/Readme.txt")));

  {
    TWizardDriver uninstaller(app + "\\Uninstall.exe");
    uninstaller.Click(kIdNextButton); // the run
    ASSERT_TRUE(uninstaller.Showing(kIdProgressLog));
    const std::vector<std::wstring> log = uninstaller.Lines(kIdProgressLog);
    EXPECT_NE(std::find(log.begin(), log.end(), W("Delete file " + elsewhereData.Path() + kExpert + " ...")),
              log.end());
    uninstaller.Click(kIdNextButton);
    ASSERT_TRUE(uninstaller.Showing(kIdFinishHeading));
    uninstaller.Click(kIdCancelButton);
    // Done with warnings (4): the expert's shortcut, recorded once per terminal, was gone at its
    // second turn.
    EXPECT_EQ(uninstaller.WaitForExit(30s), 4u);
  }
  for (const auto &[terminal, place] : places)
    for (const auto &file : kMql4Files)
      EXPECT_EQ(FileExists(place + "\\" + file.second), file.second == kKeptFile) << place << file.second;
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(app); }, 30s)) << test::Entries(app).size();
}

TEST_F(DataFolders, TheSilentRunFindsTerminalsThroughTheirDataFoldersToo) {
  const TTerminalFolder elsewhere(DriveRoot(), "Silent MT4", "terminal.exe");
  const TTerminalDataFolder data("3D", Utf16Origin(elsewhere.Path()));
  ASSERT_EQ(RunAndWait(SampleInstaller(), "/S"), 0);
  EXPECT_EQ(test::ReadText(data.Path() + kExpert),
            test::ReadText(SampleFile("MQL4/Experts/SampleTrend.ex4")));
  EXPECT_FALSE(DirectoryExists(elsewhere.Path() + "\\MQL4"));
  EXPECT_FALSE(FileExists(ProgramFiles() + "\\MetaTrader 4" + kExpert))
      << "no default entry when one is found";
}

} // namespace
} // namespace eapack::e2e
