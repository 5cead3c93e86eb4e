/*
 * Tests how manifests load: each fault reported as "file:line: message", the order of those
 * reports, the warnings that do not stop loading, and every key read into a TManifest. The
 * ManifestFolder fixture writes the data files that manifests name into a scratch folder before
 * each test; manifests are then written beside them and passed to LoadManifest. Problems turns a
 * throwing load into the list of formatted lines, so most tests compare text only. The last test
 * loads the manifest shown in the README to keep that example valid.
 */
#include <gtest/gtest.h>

#include "EapackFixture.h"
#include "Manifest.h"
#include "PackageBuilder.h"
#include "ToolPlatform.h"

namespace eapack::test {
namespace {

// A folder with the files that manifests of these tests name.
class ManifestFolder : public ::testing::Test {
protected:
  // Runs before each test, so every manifest finds the same files in a fresh scratch folder and
  // relative names such as "a.bin" resolve against it.
  void SetUp() override {
    WriteFile(Dir_.Path() / "a.bin", RandomBytes(100, 1));
    WriteFile(Dir_.Path() / "banner.jpg", ReadFile(SampleFolder() + "/art/banner.jpg"));
    // Has a .jpg name but GIF content, so a check on the name alone would pass it; the banner
    // check must look at the bytes.
    WriteFile(Dir_.Path() / "notjpeg.jpg", std::string("GIF89a not a picture"));
    // Icons: a good one, one with a bad header, one without images, one whose second image runs
    // one byte past the end of the file.
    const Bytes ico = MakeIcoFile();
    WriteFile(Dir_.Path() / "good.ico", ico);
    // Type field 2 with one image: the header does not describe an icon, so the "is not an icon
    // file" case hits this rather than the image checks.
    WriteFile(Dir_.Path() / "header.ico", Bytes{0, 0, 2, 0, 1, 0});
    // A valid icon header that counts zero images.
    WriteFile(Dir_.Path() / "empty.ico", Bytes{0, 0, 1, 0, 0, 0});
    // Dropping the last byte leaves the directory intact but puts the second image's data one byte
    // past the end.
    WriteFile(Dir_.Path() / "cut.ico", Bytes(ico.begin(), ico.end() - 1));
    WriteFile(Dir_.Path() / "texts.txt", std::string("# comment\n1=Weiter\r\n\n2 = Zur\xC3\xBC"
                                                     "ck\nthree=3\n"));
  }

  // The problems of a manifest, each formatted as the tool prints it.
  std::vector<std::string> Problems(const std::string &text) {
    // The formatted problems start with this file name, so the expected prefixes below are
    // "manifest.toml:N: ".
    const std::string path = Dir_ / "manifest.toml";
    WriteFile(path, text);
    try {
      LoadManifest(path);
    } catch (const EManifestError &e) {
      std::vector<std::string> out;
      for (const TProblem &p : e.Problems())
        out.push_back(FormatProblem(p));
      return out;
    }
    // Reached only when the manifest loads without throwing, so an empty list means no problems;
    // warnings are not returned here.
    return {};
  }

  TScratch Dir_;
};

const char kHead[] = "[product]\nname = \"Alpha\"\nversion = \"2.5\"\n"; // lines 1 to 3

// One manifest, the line that one of its problems must name, and a fragment of that problem's
// message.
struct TCase {
  const char *Name;
  std::string Manifest;
  std::uint32_t Line;
  // A fragment, not the whole text; an empty fragment matches any message, so only the line is
  // checked.
  const char *Message;
};

TEST_F(ManifestFolder, ReportsEachProblemWithItsLine) {
  const std::string file = "[[file]]\nsource = \"a.bin\"\n"; // lines 4 and 5 after kHead
  const std::string head = kHead;
  const TCase cases[] = {
      {"syntax", "[product]\nname = \"Alpha\nversion = \"2.5\"\n", 2, ""},
      {"unknown top-level key", "colour = 1\n" + head, 1, "unknown key \"colour\" in the manifest"},
      {"unknown product key", head + "nmae = \"x\"\n", 4, "unknown key \"nmae\" in [product]"},
      {"no product", "[wizard]\n", 1, "has no [product]"},
      {"no name", "[product]\nversion = \"2.5\"\n", 1, "[product] has no \"name\""},
      {"empty name", "[product]\nname = \"\"\nversion = \"2.5\"\n", 2, "the product name is empty"},
      {"name with ?", "[product]\nname = \"Alpha?\"\nversion = \"2.5\"\n", 2, "contains \"?\""},
      {"name with slash", "[product]\nname = \"A/B\"\nversion = \"2.5\"\n", 2, "contains \"/\""},
      {"device name", "[product]\nversion = \"2.5\"\nname = \"CON\"\n", 3, "reserved device name"},
      {"device name with extension", "[product]\nversion = \"2.5\"\nname = \"lpt1.txt\"\n", 3,
       "reserved device name"},
      {"trailing dot", "[product]\nname = \"Alpha.\"\nversion = \"2.5\"\n", 2, "ends with a dot"},
      {"trailing space", "[product]\nname = \"Alpha \"\nversion = \"2.5\"\n", 2, "ends with a space"},
      {"version without minor", "[product]\nname = \"Alpha\"\nversion = \"2\"\n", 3, "major.minor"},
      {"version as a number", "[product]\nname = \"Alpha\"\nversion = 2.5\n", 3, "must be a string"},
      {"negative build", head + "build = -1\n", 4, "\"build\" in [product] is -1"},
      {"missing source", head + "[[file]]\nsource = \"missing.bin\"\ntarget = '{app}\\x'\n", 5,
       "the file \"missing.bin\" does not exist"},
      {"no target", head + file, 4, "[[file]] has no \"target\""},
      {"unknown file key", head + file + "target = '{app}\\a'\nkeepnewer = true\n", 7,
       "unknown key \"keepnewer\" in [[file]]"},
      {"no placeholder", head + file + "target = 'experts\\a.ex4'\n", 6,
       "does not begin with a folder placeholder"},
      {"unknown placeholder", head + file + "target = '{mt4}\\a.ex4'\n", 6, "is not a folder placeholder"},
      {"placeholder only", head + file + "target = '{metatrader}'\n", 6, "has no file name"},
      {"no backslash", head + file + "target = '{app}a.txt'\n", 6, "needs a backslash after {app}"},
      {"parent folder", head + file + "target = '{app}\\..\\a.txt'\n", 6, "unusable part \"..\""},
      {"folder target", head + file + "target = '{app}\\sub\\'\n", 6, "ends with a backslash"},
      {"double backslash", head + file + "target = '{app}\\\\a'\n", 6, "empty folder name"},
      {"bad shortcut", head + file + "target = '{app}\\a'\nshortcut = \"a/b\"\n", 7, "shortcut name"},
      {"time without zone", head + file + "target = '{app}\\a'\nmodified = 2024-01-31T23:59:59\n", 7,
       "has no zone"},
      {"time as text", head + file + "target = '{app}\\a'\ncreated = \"yesterday\"\n", 7,
       "must be a date and time"},
      {"duplicate target", head + file + "target = '{app}\\a'\n" + file + "target = '{APP}\\A'\n", 9,
       "already used by the [[file]] at line 6"},
      {"run_at too large",
       head + "[[program]]\nuse_existing = true\ntarget = '{windir}\\a.exe'\ncaption = \"A\"\nrun_at = 4\n",
       8, "\"run_at\" in [[program]] is 4; it must be 0 to 3"},
      {"run_at negative",
       head + "[[program]]\nuse_existing = true\ntarget = '{windir}\\a.exe'\ncaption = \"A\"\nrun_at = -1\n",
       8, "is -1"},
      {"no run_at", head + "[[program]]\nuse_existing = true\ntarget = '{windir}\\a.exe'\ncaption = \"A\"\n",
       4, "no \"run_at\""},
      {"source and use_existing",
       head +
           "[[program]]\nuse_existing = true\nsource = \"a.bin\"\ntarget = '{temp}a.exe'\ncaption = \"A\"\n"
           "run_at = 1\n",
       6, "takes no source"},
      {"program without source", head + "[[program]]\ntarget = '{temp}a.exe'\ncaption = \"A\"\nrun_at = 1\n",
       4, "has no \"source\""},
      {"program without caption",
       head + "[[program]]\nsource = \"a.bin\"\ntarget = '{temp}a.exe'\nrun_at = 1\n", 4,
       "has no \"caption\""},
      {"banner not a JPEG", head + "[wizard]\nbanner = \"notjpeg.jpg\"\n", 5, "is not a JPEG picture"},
      {"banner missing", head + "[wizard]\nbanner = \"nothing.jpg\"\n", 5, "does not exist"},
      {"icon with a bad header", head + "[wizard]\nicon = \"header.ico\"\n", 5, "is not an icon file"},
      {"icon without images", head + "[wizard]\nicon = \"empty.ico\"\n", 5, "holds no images"},
      {"icon image past the end", head + "[wizard]\nicon = \"cut.ico\"\n", 5,
       "has an image 2 whose data runs past the end"},
      {"icon missing", head + "[wizard]\nicon = \"none.ico\"\n", 5, "does not exist"},
      {"copyright not text", head + "copyright = 2024\n", 4, "\"copyright\" in [product] must be a string"},
      {"settings too long", head + "[wizard]\nsettings_override = \"111111111\"\n", 5, "at most 8"},
      {"settings letter", head + "[wizard]\nsettings_override = \"1x\"\n", 5, "not \"x\""},
      {"theme unknown", head + "[wizard]\ntheme = \"auto\"\n", 5, "theme may be \"system\""},
      {"document missing", head + "[documents]\nlicense = \"license.rtf\"\n", 5, "does not exist"},
      {"text id not a number", head + "[translations.texts]\nnext = \"Weiter\"\n", 5, "is not a text id"},
      {"unknown text id", head + "[translations.texts]\n999 = \"x\"\n", 5, "text id 999 is not a text"},
      {"text id twice", head + "[translations]\nfile = \"texts.txt\"\n[translations.texts]\n1 = \"Vor\"\n", 7,
       "text id 1 is translated twice (also at"},
      {"translation not text", head + "[translations.texts]\n1 = 5\n", 5, "must be a string"},
  };
  for (const TCase &c : cases) {
    const std::vector<std::string> problems = Problems(c.Manifest);
    const std::string expected = "manifest.toml:" + std::to_string(c.Line) + ": ";
    bool found = false;
    for (const std::string &p : problems)
      found = found || (p.find(expected) != std::string::npos && p.find(c.Message) != std::string::npos);
    // Prints the case name and the whole list, so one failing case does not hide which manifest it
    // came from.
    EXPECT_TRUE(found) << c.Name << ": expected \"" << expected << "..." << c.Message << "\", got:\n"
                       << ::testing::PrintToString(problems);
  }
}

TEST_F(ManifestFolder, ReportsProblemsOfTheTranslationFileWithItsOwnLines) {
  const std::vector<std::string> problems =
      Problems(std::string(kHead) + "[translations]\nfile = \"texts.txt\"\n");
  // Exactly one problem: the comment, blank, CRLF and spaced lines of texts.txt must each be
  // accepted.
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("texts.txt:5: expected a line of the form id=text"), std::string::npos)
      << problems[0];
}

TEST_F(ManifestFolder, ReportsEveryProblemInOrder) {
  // Six faults: ":" in the name, version "x", the missing gone.bin, the target without a
  // placeholder, run_at 7 and the unknown key "extra".
  const std::vector<std::string> problems = Problems("[product]\n"
                                                     "name = \"A:B\"\n"
                                                     "version = \"x\"\n"
                                                     "[[file]]\n"
                                                     "source = \"gone.bin\"\n"
                                                     "target = 'C:\\a.txt'\n"
                                                     "[[program]]\n"
                                                     "use_existing = true\n"
                                                     "target = '{windir}\\a.exe'\n"
                                                     "caption = \"A\"\n"
                                                     "run_at = 7\n"
                                                     "extra = 1\n");
  const char *expected[] = {":2:", ":3:", ":5:", ":6:", ":12:", ":11:"};
  ASSERT_EQ(problems.size(), std::size(expected)) << ::testing::PrintToString(problems);
  for (std::size_t i = 0; i < problems.size(); ++i)
    EXPECT_NE(problems[i].find(expected[i]), std::string::npos) << problems[i];
}

// Only {metatrader} followed by an MQL4 folder is warned, in any letter case. {mt4data},
// {vsmetatrader}, {app} and other {metatrader} folders are not, nor is MQL4x.
TEST_F(ManifestFolder, WarnsOnlyOnMql4TargetsInTheTerminalFolder) {
  const std::string path = Dir_ / "manifest.toml";
  std::string text = kHead;
  const char *targets[] = {
      "{metatrader}\\MQL4\\Experts\\a.ex4",   // line 6: warned
      "{MetaTrader}\\mql4\\Files\\b.csv",     // line 9: warned, in any letter case
      "{mt4data}\\MQL4\\Experts\\a.ex4",      // the data folder
      "{MT4Data}\\MQL4\\Files\\b.csv",        // in any letter case
      "{metatrader}\\config\\a.ini",          // the installation's own
      "{metatrader}\\MQL4x\\a.ex4",           // not the MQL4 folder
      "{vsmetatrader}\\MQL4\\Experts\\a.ex4", // the VirtualStore copy is asked for on purpose
      "{app}\\MQL4\\a.ex4",
  };
  for (const char *target : targets)
    text += std::string("[[file]]\nsource = \"a.bin\"\ntarget = '") + target + "'\n";
  WriteFile(path, text);
  // Does not throw: warnings are kept in the manifest and leave it loadable.
  const TManifest m = LoadManifest(path); // warnings are no problems
  ASSERT_EQ(m.Warnings.size(), 2u);
  for (const auto &[warning, line] : {std::pair{m.Warnings[0], 6u}, std::pair{m.Warnings[1], 9u}}) {
    EXPECT_EQ(warning.File, path);
    EXPECT_EQ(warning.Line, line);
    EXPECT_NE(warning.Message.find("most terminals read MQL4 from their data folder: use {mt4data}"),
              std::string::npos)
        << warning.Message;
  }
  // The message quotes the target exactly as written, keeping its letter case.
  EXPECT_NE(m.Warnings[1].Message.find("\"{MetaTrader}\\mql4\\Files\\b.csv\""), std::string::npos);
}

// The strip is 160 x 320 and the picture is scaled whole into it. A 500 x 60 picture scales by
// 160/500 = 0.32 to 160 x 19.2, shown as 19 rows, so nearly all of the strip stays black. A 40 x
// 320 picture fills the height but only 40 columns. A 200 x 300 picture scales to 160 x 240, and
// 320 x 640 is exactly twice the strip.
TEST_F(ManifestFolder, WarnsOnABannerThatLeavesMostOfTheStripBlack) {
  const std::string path = Dir_ / "manifest.toml";
  const std::pair<std::pair<int, int>, const char *> banners[] = {
      {{160, 320}, nullptr},
      {{320, 640}, nullptr},
      {{200, 300}, nullptr}, // fills it, or most of it
      {{500, 60},
       "is 500 x 60: the wizard shows it whole at 160 x 19 in its strip of 160 x 320, which "
       "stays mostly black; a picture of 160 x 320 fills it (320 x 640 stays sharp at 200 %)"},
      {{40, 320}, "shows it whole at 40 x 320"},
  };
  for (const auto &[size, warning] : banners) {
    const auto &[width, height] = size;
    // A single flat colour, since only the picture's size is checked.
    WriteFile(Dir_.Path() / "b.jpg", test::EncodeJpeg(width, height, [](int, int) {
                return test::TRgb{9, 9, 9};
              }));
    WriteFile(path, kHead + std::string("[wizard]\nbanner = \"b.jpg\"\n"));
    const TManifest m = LoadManifest(path);
    if (!warning) {
      EXPECT_TRUE(m.Warnings.empty()) << width << " x " << height;
      continue;
    }
    ASSERT_EQ(m.Warnings.size(), 1u) << width << " x " << height;
    EXPECT_NE(m.Warnings[0].Message.find(warning), std::string::npos) << m.Warnings[0].Message;
  }
}

// The file's times use a timezone offset and the earliest possible instant, which checks the
// conversion to 100 ns ticks counted from 1601.
TEST_F(ManifestFolder, ReadsEveryKey) {
  const std::string path = Dir_ / "full.toml";
  // Only the paths of the documents are checked, so their contents just have to exist.
  WriteFile(Dir_.Path() / "lic.rtf", std::string("{\\rtf1 licence}"));
  // Starts with a UTF-8 byte order mark.
  WriteFile(Dir_.Path() / "info.txt", std::string("\xEF\xBB\xBF"
                                                  "Caf\xC3\xA9 \xE2\x82\xAC"));
  WriteFile(path, std::string(R"([product]
name = "Caf)") + "\xC3\xA9" +
                      R"( Trader"
version = "10.20"
build = 17
release = 3
publisher = "P"
website = "W"
address = "A"
contact_name = "N"
contact_email = "E"
copyright = "\u00A9 2024 P"
[documents]
license = "lic.rtf"
info = "info.txt"
[wizard]
banner = "banner.jpg"
icon = "good.ico"
settings_override = "1 0"
[[file]]
source = "a.bin"
target = '{metatrader}\experts\a.ex4'
shortcut = "Manual"
keep_newer = true
keep_on_uninstall = true
created = 2001-02-03T04:05:06.5+01:00
modified = 1601-01-01T00:00:00Z
[[program]]
source = "a.bin"
target = '{temp}helper.exe'
caption = "Helper"
parameters = "--quiet"
run_at = 3
[translations]
file = "texts.txt"
[translations.texts]
33 = "Fertig"
)");
  // The translation file's bad line would be a problem: leave it out here.
  WriteFile(Dir_.Path() / "texts.txt", std::string("1=Weiter\n"));
  const TManifest m = LoadManifest(path);
  EXPECT_EQ(m.ProductName, "Caf\xC3\xA9 Trader");
  // "10.20" is split at the dot into two integers, so the minor is 20, not 2.
  EXPECT_EQ(m.VersionMajor, 10);
  EXPECT_EQ(m.VersionMinor, 20);
  EXPECT_EQ(m.Build, 17);
  EXPECT_EQ(m.Release, 3);
  EXPECT_EQ(m.ContactEmail, "E");
  EXPECT_EQ(m.SettingsOverride, "1 0");
  EXPECT_EQ(m.Copyright, "\xC2\xA9 2024 P");
  EXPECT_EQ(m.IconPath, JoinPath(Dir_.Path().string(), "good.ico"));
  EXPECT_EQ(m.InfoPath, JoinPath(Dir_.Path().string(), "info.txt"));
  ASSERT_EQ(m.Files.size(), 1u);
  EXPECT_TRUE(m.Files[0].KeepNewer);
  EXPECT_TRUE(m.Files[0].KeepOnUninstall);
  EXPECT_EQ(m.Files[0].Shortcut, "Manual");
  // 2001-02-03T03:05:06.5Z: 981169506.5 s after 1970.
  EXPECT_EQ(m.Files[0].Created, std::optional<std::uint64_t>(116444736000000000ull + 9811695065000000ull));
  // 1601-01-01T00:00:00Z is tick zero, and the optional still holds a value.
  EXPECT_EQ(m.Files[0].Modified, std::optional<std::uint64_t>(0));
  ASSERT_EQ(m.Programs.size(), 1u);
  EXPECT_EQ(m.Programs[0].RunAt, 3);
  EXPECT_EQ(m.Programs[0].Parameters, "--quiet");
  // No "modified" key in [[program]] leaves the optional empty, unlike an explicit zero.
  EXPECT_FALSE(m.Programs[0].Modified.has_value());
  // The file's entry, id 1, comes before the inline table's entry 33.
  ASSERT_EQ(m.Translations.size(), 2u);
  EXPECT_EQ(m.Translations[0].Id, 1);
  EXPECT_EQ(m.Translations[1].Text, "Fertig");
}

} // namespace
} // namespace eapack::test

namespace eapack::test {
namespace {

// The manifest that the README shows must stay one that eapack reads: only its files are missing here.
TEST(ManifestDocumentation, ReadmeExampleIsAValidManifest) {
  // Read from the source tree, so any edit to the README's example is covered by this test.
  const std::string readme = ReadFile(std::string(EAPACK_SOURCE_DIR) + "/README.md");
  const std::size_t section = readme.find("### The manifest");
  ASSERT_NE(section, std::string::npos);
  // Takes the first toml block after the heading; the 8 added below is the length of "```toml\n",
  // so only the block's text is written.
  const std::size_t start = readme.find("```toml\n", section);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("```\n", start + 8);
  ASSERT_NE(end, std::string::npos);
  TScratch dir;
  WriteFile(dir.Path() / "manifest.toml", readme.substr(start + 8, end - start - 8));
  try {
    LoadManifest(dir / "manifest.toml");
    // Reaching this line means the example loaded even though none of its files were written.
    ADD_FAILURE() << "the files it names do not exist here";
  } catch (const EManifestError &e) {
    // Every problem must be a missing file, so any other fault in the example, such as a bad key
    // or value, fails here.
    EXPECT_EQ(e.Problems().size(), 9u) << e.what();
    for (const TProblem &p : e.Problems())
      EXPECT_NE(p.Message.find("does not exist"), std::string::npos) << FormatProblem(p);
  }
}

} // namespace
} // namespace eapack::test
