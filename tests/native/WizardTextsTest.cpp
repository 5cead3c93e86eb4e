/*
 * Tests the wizard's text helpers: the uninstaller name check, path splitting, version labels,
 * button captions, the ready page's summary and its joining, temp copy names and link targets.
 * ReadySummary takes a TPvInstall for version numbers and translated texts, a display name, the
 * ticked folders, a program root, and optionally a data folder for each terminal. TAlpha gives
 * fixed product data that the tests extend. Most texts are UTF-16; translation texts go in as
 * UTF-8 and TempCopyName returns a narrow string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/PvClasses.h"
#include "texts/DefStrings.h"
#include "wizard/WizardTexts.h"

namespace eapack {
namespace {

using Lines = std::vector<std::u16string>;

TEST(WizardTexts, UninstallerNameInAnyAsciiCase) {
  for (const char16_t *name : {u"Uninstall.exe", u"UNINSTALL.EXE", u"uninstall.exe", u"uNiNsTaLl.ExE"})
    EXPECT_TRUE(IsUninstallerName(name));
  for (const char16_t *name : {u"Uninstall (2).exe", u"Setup.exe", u"Uninstall.exe ", u"xUninstall.exe",
                               u"Uninstall", u"", u"UN\u0130NSTALL.EXE", u"Uninstall.ex\u00E9"})
    EXPECT_FALSE(IsUninstallerName(name));
}

// The part after the last backslash or drive colon is kept, so a path ending in a backslash gives
// an empty name.
TEST(WizardTexts, FileNamePart) {
  EXPECT_EQ(FileNamePart(u"C:\\Program Files\\Alpha\\Uninstall.exe"), u"Uninstall.exe");
  EXPECT_EQ(FileNamePart(u"\\\\server\\share\\Setup.exe"), u"Setup.exe");
  EXPECT_EQ(FileNamePart(u"D:Setup.exe"), u"Setup.exe");
  EXPECT_EQ(FileNamePart(u"Setup.exe"), u"Setup.exe");
  EXPECT_EQ(FileNamePart(u"C:\\dir\\"), u"");
  EXPECT_TRUE(IsUninstallerName(FileNamePart(u"C:\\A\\UNINSTALL.EXE")));
}

// Name, " v", major, ".", minor, with no checks: an empty name leaves the leading space and a
// negative major keeps its sign.
TEST(WizardTexts, VersionLabel) {
  EXPECT_EQ(VersionLabel(u"Alpha", 2, 5), u"Alpha v2.5");
  EXPECT_EQ(VersionLabel(u"", 1, 0), u" v1.0"); // a package without data
  EXPECT_EQ(VersionLabel(u"\u00C4rger", 10, 123), u"\u00C4rger v10.123");
  EXPECT_EQ(VersionLabel(u"X", -1, 0), u"X v-1.0");
}

// Without translations GetText gives the default texts; the caption helpers add arrows, or a
// leading space, to whatever text they get.
TEST(WizardTexts, ButtonCaptions) {
  TPvInstall data;
  EXPECT_EQ(NextCaption(data.GetText(txtNext)), u"Next >>");
  EXPECT_EQ(PrevCaption(data.GetText(txtPrev)), u"<< Prev");
  EXPECT_EQ(AddFolderCaption(data.GetText(txtAddFolder)), u" Add a MetaTrader folder");
  EXPECT_EQ(data.GetText(txtCancel), u"&Cancel");
  EXPECT_EQ(data.GetText(txtFinish), u"Finish");
  EXPECT_EQ(NextCaption(u"Weiter"), u"Weiter >>");
}

// Alpha 2.5 with the default texts; the tests add build, release and translations.
struct TAlpha : TPvInstall {
  TAlpha() {
    ProductName = "Alpha";
    VersionMajor = 2;
    VersionMinor = 5;
  }
};

// Four headings, each followed by its entries indented by eight spaces, a blank line between
// sections and none after the last. The program folder is the root plus the display name, and the
// Start menu folder is the display name alone.
TEST(WizardTexts, ReadySummaryExample) {
  TAlpha data;
  data.Build = 17;
  const Lines lines =
      ReadySummary(data, u"Alpha", {u"C:\\Program Files\\MetaTrader 4"}, u"C:\\Program Files\\");
  EXPECT_EQ(lines, (Lines{
                       u"Program Name",
                       u"        Alpha v2.5 Build 17",
                       u"",
                       u"Target Folder(s)",
                       u"        C:\\Program Files\\MetaTrader 4",
                       u"",
                       u"Program Folder",
                       u"        C:\\Program Files\\Alpha",
                       u"",
                       u"Start Menu Folder",
                       u"        Alpha",
                   }));
  // The first 43 characters are the first line (12), CR LF, the version line (27) and CR LF.
  EXPECT_EQ(JoinLines(lines).substr(0, 43), u"Program Name\r\n        Alpha v2.5 Build 17\r\n");
}

TEST(WizardTexts, ReadySummaryWithoutTickedFolder) {
  // With no ticked folder the target section has no entry, so 10 lines instead of 11 and lines[4]
  // is the blank separator.
  const Lines lines = ReadySummary(TAlpha(), u"Alpha", {}, u"C:\\Program Files\\");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], u"        Alpha v2.5"); // neither build nor release
  EXPECT_EQ(lines[3], u"Target Folder(s)");
  EXPECT_EQ(lines[4], u"");
  EXPECT_EQ(lines[5], u"Program Folder");
}

// Build and release are each added only when above 0, build first.
TEST(WizardTexts, ReadySummaryVersionLine) {
  TAlpha data;
  data.Release = 3;
  EXPECT_EQ(ReadySummary(data, u"Alpha", {}, u"C:\\P\\")[1], u"        Alpha v2.5 Release 3");
  data.Build = 17;
  EXPECT_EQ(ReadySummary(data, u"Alpha", {}, u"C:\\P\\")[1], u"        Alpha v2.5 Build 17 Release 3");
  data.Build = -4; // only values above 0 show
  data.Release = 0;
  EXPECT_EQ(ReadySummary(data, u"Alpha", {}, u"C:\\P\\")[1], u"        Alpha v2.5");
}

// A translation with a text id replaces that default text, decoded from UTF-8; ticked folders keep
// their order and duplicates, and a root ending in a backslash is joined without another.
TEST(WizardTexts, ReadySummaryTakesTheTextsOfTheDataAndEveryTickedFolderInOrder) {
  TAlpha data;
  data.Build = 1;
  auto &item = data.Translations.Add();
  item.Id = txtBuild;
  item.Text = "Stand"; // translated
  auto &heading = data.Translations.Add();
  heading.Id = txtTargetFolders;
  heading.Text = "Zielordner (\xC3\xBC)"; // UTF-8
  const Lines lines =
      ReadySummary(data, u"\u00C4pfel", {u"D:\\MT4 b", u"D:\\", u"D:\\MT4 b"}, u"E:\\Programme\\");
  EXPECT_EQ(lines, (Lines{
                       u"Program Name",
                       u"        \u00C4pfel v2.5 Stand 1",
                       u"",
                       u"Zielordner (\u00FC)",
                       u"        D:\\MT4 b",
                       u"        D:\\",
                       u"        D:\\MT4 b",
                       u"",
                       u"Program Folder",
                       u"        E:\\Programme\\\u00C4pfel",
                       u"",
                       u"Start Menu Folder",
                       u"        \u00C4pfel",
                   }));
}

// Data folders pair with ticked folders by position; an arrow line indented by ten spaces follows
// only when the data folder is non-empty and differs from its terminal, so equal, empty or missing
// ones add nothing.
TEST(WizardTexts, ReadySummaryShowsADataFolderBelowItsTerminalWhenItIsAnotherFolder) {
  const Lines lines = ReadySummary(
      TAlpha(), u"Alpha", {u"C:\\PF\\MT4 a", u"D:\\MT4 b", u"E:\\MT4 c", u"F:\\MT4 d"}, u"C:\\PF\\",
      {u"C:\\Users\\me\\AppData\\Roaming\\MetaQuotes\\Terminal\\0A", u"D:\\MT4 b", u""});
  EXPECT_EQ(Lines(lines.begin() + 3, lines.begin() + 10),
            (Lines{
                u"Target Folder(s)",
                u"        C:\\PF\\MT4 a",
                u"          -> C:\\Users\\me\\AppData\\Roaming\\MetaQuotes\\Terminal\\0A",
                u"        D:\\MT4 b", // its own data folder (portable, or not run yet)
                u"        E:\\MT4 c", // none known
                u"        F:\\MT4 d", // beyond the data folders given
                u"",
            }));
}

// CR LF goes between lines only, so an empty line gives two CR LF in a row and nothing trails.
TEST(WizardTexts, JoinLines) {
  EXPECT_EQ(JoinLines({}), u"");
  EXPECT_EQ(JoinLines({u"a"}), u"a");
  EXPECT_EQ(JoinLines({u"a", u"", u"b"}), u"a\r\n\r\nb");
}

// Fixed-width digits from year to millisecond, joined without separators, then ".dat": millisecond
// 7 becomes "007".
TEST(WizardTexts, TempCopyName) {
  EXPECT_EQ(TempCopyName({2024, 1, 31, 23, 59, 59, 7}), "20240131235959007.dat");
  EXPECT_EQ(TempCopyName({2025, 2, 3, 4, 5, 6, 0}), "20250203040506000.dat");
}

// Any text containing "@" gets "mailto:" in front, even a web address with a user part; other
// texts, and the empty one, stay as they are.
TEST(WizardTexts, LinkTarget) {
  EXPECT_EQ(LinkTarget(u"support@example.com"), u"mailto:support@example.com");
  EXPECT_EQ(LinkTarget(u"https://example.com/alpha"), u"https://example.com/alpha");
  EXPECT_EQ(LinkTarget(u"C:\\Docs\\readme.txt"), u"C:\\Docs\\readme.txt");
  EXPECT_EQ(LinkTarget(u"https://user@example.com"), u"mailto:https://user@example.com"); // "@" anywhere
  EXPECT_EQ(LinkTarget(u""), u"");
}

} // namespace
} // namespace eapack
