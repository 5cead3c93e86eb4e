/*
 * Tests the two-step build. PrepareBuild checks the manifest, stub and output and gathers every
 * problem into one EManifestError; WriteBuild then writes the installer. Each result is read back
 * through OpenInstaller, ExtractInstaller and InspectJson. The fixture writes a generated PE stub
 * into a scratch folder before each test, and Make runs both build steps so the installer exists
 * before it is opened.
 */
#include <gtest/gtest.h>

#include "Build.h"
#include "EapackFixture.h"
#include "Extract.h"
#include "ProductReport.h"
#include "ToolPlatform.h"

namespace eapack::test {
namespace {

// A fixed key makes builds repeatable; these are the same 16 bytes that ParseKey must read from
// "00112233445566778899aabbccddeeff".
const TCipherKey kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                         0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

class Build : public ::testing::Test {
protected:
  // Runs before every test, so Stub() names an existing file whenever Make or PrepareBuild is
  // called.
  void SetUp() override { WriteFile(Stub(), MakePeImage()); }
  std::string Stub() const { return Dir_ / "stub.exe"; }

  // Passing nullopt as the key leaves the key to the build, which draws one of its own, as
  // SameManifestKeyAndStubGiveTheSameBytes checks.
  TBuildPlan Make(const std::string &manifest, const std::string &output,
                  std::optional<TCipherKey> key = kKey) const {
    TBuildPlan plan = PrepareBuild({manifest, output, Stub(), key, {}, {}});
    WriteBuild(plan);
    return plan;
  }

  // Gives the formatted problems if PrepareBuild throws EManifestError, and an empty list if it
  // succeeds. Other exceptions are not caught here.
  std::vector<std::string> ProblemsOf(const TBuildOptions &options) const {
    try {
      PrepareBuild(options);
    } catch (const EManifestError &e) {
      std::vector<std::string> out;
      for (const TProblem &p : e.Problems())
        out.push_back(FormatProblem(p));
      return out;
    }
    return {};
  }

  TScratch Dir_;
};

bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST_F(Build, SampleProductRoundTrips) {
  const std::string manifestPath = SampleFolder() + "/eapack.toml";
  const std::string out = Dir_ / "sample.exe";
  const TBuildPlan plan = Make(manifestPath, out);
  // The size the plan predicts must equal the bytes actually written.
  EXPECT_EQ(static_cast<std::int64_t>(ReadFile(out).size()), plan.InstallerSize);

  const auto install = OpenInstaller(out);
  EXPECT_EQ(install->ProductName, "Sample EA");
  EXPECT_EQ(install->VersionMajor, 1);
  EXPECT_EQ(install->VersionMinor, 2);
  EXPECT_EQ(install->Build, 37);
  EXPECT_EQ(install->ContactEmail, "support@example.com");
  // The settings override keeps its trailing blanks as stored.
  EXPECT_EQ(install->SettingsOverride, "11      ");
  EXPECT_EQ(install->LicenseText, ReadFile(SampleFolder() + "/docs/license.rtf"));
  EXPECT_EQ(install->FileKey, kKey);
  EXPECT_EQ(install->Banner.Width(), 320);
  EXPECT_EQ(install->Banner.Height(), 640);
  ASSERT_EQ(install->Files.size(), 8u);
  ASSERT_EQ(install->Execs.size(), 1u);
  EXPECT_TRUE(install->Execs[0]->UseExisting);
  EXPECT_EQ(install->Execs[0]->RunAt, 2);
  // The default texts, then those of German, Russian and Chinese.
  EXPECT_EQ(install->Translations.Count(), 16);
  EXPECT_EQ(install->GetText(33), u"Installation complete \u2013 Sample EA is ready");
  EXPECT_EQ(install->Translations.Items(8).Language, 0x19);
  EXPECT_EQ(install->Translations.Items(12).Language, 0x0804);

  const std::string folder = Dir_ / "x";
  // Extraction writes files in manifest order, so written[i] is compared with manifest.Files[i].
  const std::vector<std::string> written = ExtractInstaller(out, folder);
  const TManifest manifest = LoadManifest(manifestPath);
  ASSERT_EQ(written.size(), manifest.Files.size());
  for (std::size_t i = 0; i < manifest.Files.size(); ++i) {
    const TManifestFile &f = manifest.Files[i];
    std::string path = folder;
    // Splits the target at each backslash and joins the pieces under the folder, so
    // "{app}\Readme.txt" becomes folder/{app}/Readme.txt. The loop ends after the piece where find
    // returns npos, and substr with npos - start takes the rest.
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = f.Target.find('\\', start);
      path = JoinPath(path, f.Target.substr(start, end - start));
    }
    EXPECT_EQ(written[i], path);
    EXPECT_EQ(ReadFile(path), ReadFile(f.Source)) << f.Target;
    // Extraction sets each file's modified time to the one the manifest resolved.
    EXPECT_EQ(GetFileInfo(path).Modified, *f.Modified) << f.Target;
  }
  EXPECT_TRUE(GetFileInfo(folder + "/{mt4data}/MQL4/Experts/SampleTrend.ex4").IsFile);
  EXPECT_TRUE(GetFileInfo(folder + "/{app}/Readme.txt").IsFile);

  // The report is given the file's real size to compare against.
  const std::string json = InspectJson(*install, GetFileInfo(out).Size);
  for (const std::string part : {"\"kind\": \"installer\"",
                                 "\"name\": \"Sample EA\"",
                                 "\"version\": \"1.2\"",
                                 "\"version_major\": 1",
                                 "\"version_minor\": 2",
                                 "\"build\": 37",
                                 "\"release\": 0",
                                 "\"contact_name\": \"Sample EA support\"",
                                 "\"settings_override\": \"11      \"",
                                 "\"banner_size\": 24880",
                                 "\"target\": \"{mt4data}\\\\MQL4\\\\Presets\\\\SampleTrend.set\"",
                                 "\"keep_newer\": true",
                                 "\"modified\": \"2024-04-28T17:12:05Z\"",
                                 "\"created\": \"2024-05-02T09:00:00Z\"",
                                 "\"shortcut\": \"Sample EA readme\"",
                                 "\"use_existing\": true",
                                 "\"parameters\": \"/c exit\"",
                                 "\"run_at\": 2",
                                 "\"id\": 33",
                                 "\"text\": \"Installation complete \xE2\x80\x93 Sample EA is ready\"",
                                 "\"license_text\": \"{\\\\rtf1\\\\ansi"})
    EXPECT_TRUE(Contains(json, part)) << part << "\n" << json;
  // Offsets and sizes of the fourth file must appear exactly as the reader parsed them.
  EXPECT_TRUE(Contains(json, "\"data_offset\": " + std::to_string(install->Files[3]->DataOffset)));
  EXPECT_TRUE(Contains(json, "\"data_size\": " + std::to_string(install->Files[3]->DataSize)));
}

// Sources of every length class around the 16-byte blocks, with and without given times.
TEST_F(Build, GeneratedManifestRoundTrips) {
  // 0 and 15 give one stored block, 16, 17 and 31 give two, and 65541 gives 4097.
  const std::size_t sizes[] = {0, 1, 15, 16, 17, 31, 32, 4096, 65536 + 5, 200000};
  std::string manifest = "[product]\nname = \"Caf\xC3\xA9 Trader\"\nversion = \"3.14\"\nrelease = 9\n"
                         "publisher = \"\xE2\x80\x9CQuoted\xE2\x80\x9D Ltd\"\n";
  // File times count 100-ns ticks, so 123456700 ns shows as ".1234567". Unix 1700000000 appears as
  // 2023-11-14T22:13:20.1234567Z.
  const std::uint64_t sourceTime = UnixToFileTime(1700000000, 123456700);
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const std::string name = "src/f" + std::to_string(i) + ".bin";
    WriteFile(Dir_.Path() / name, RandomBytes(sizes[i], static_cast<std::uint32_t>(i + 7)));
    SetFileTimes(Dir_ / name, sourceTime, sourceTime);
    manifest += "[[file]]\nsource = \"" + name + "\"\ntarget = '{metatrader}\\MQL4\\Files\\f" +
                std::to_string(i) + ".bin'\n";
    // Even-numbered files get explicit times; odd ones keep the times of their source files.
    if (i % 2 == 0)
      manifest += "modified = 2020-06-01T12:00:00.25Z\ncreated = 2020-05-01T00:00:00Z\n";
  }
  WriteFile(Dir_.Path() / "helper.exe", RandomBytes(777, 99));
  manifest += "[[program]]\nsource = \"helper.exe\"\ntarget = '{temp}helper.exe'\ncaption = \"Helper\"\n"
              "run_at = 1\n[[program]]\nuse_existing = true\ntarget = '{windir}\\notepad.exe'\n"
              "caption = \"Notepad\"\nrun_at = 3\n[translations.texts]\n1 = \"Weiter\"\n2 = \"Zur\xC3\xBC"
              "ck\"\n";
  WriteFile(Dir_.Path() / "m.toml", manifest);
  const std::string out = Dir_ / "out.exe";
  Make(Dir_ / "m.toml", out);

  const auto install = OpenInstaller(out);
  // Text outside ASCII makes the package store its strings as UTF-8 and set StoredUtf8.
  EXPECT_EQ(install->ProductName, "Caf\xC3\xA9 Trader"); // stored in UTF-8, marked so
  EXPECT_EQ(install->Publisher, "\xE2\x80\x9CQuoted\xE2\x80\x9D Ltd");
  EXPECT_TRUE(install->StoredUtf8);
  EXPECT_EQ(install->VersionMajor, 3);
  EXPECT_EQ(install->VersionMinor, 14);
  EXPECT_EQ(install->Release, 9);
  ASSERT_EQ(install->Files.size(), std::size(sizes));
  // Contents lie back to back after the field list and end with the file.
  std::int64_t expectedOffset = install->Files[0]->DataOffset;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const TPvInstallFile &f = *install->Files[i];
    EXPECT_EQ(f.DataOffset, expectedOffset);
    EXPECT_EQ(f.DataSize, static_cast<std::int32_t>(EncipheredSize(static_cast<std::int64_t>(sizes[i]))));
    expectedOffset += f.DataSize;
    // 2020-06-01T12:00:00.25Z is Unix 1591012800 plus 250 ms.
    EXPECT_EQ(f.Modified, i % 2 == 0 ? UnixToFileTime(1591012800, 250000000) : sourceTime) << i;
  }
  // The first program's contents follow the last file's contents, and their end is the end of the
  // installer.
  EXPECT_EQ(install->Execs[0]->DataOffset, expectedOffset);
  EXPECT_EQ(install->Execs[0]->DataOffset + install->Execs[0]->DataSize,
            static_cast<std::int32_t>(ReadFile(out).size()));
  // A use_existing program points at a file already on the machine and stores no contents.
  EXPECT_EQ(install->Execs[1]->DataSize, 0);

  const std::string folder = Dir_ / "x";
  // Ten files plus helper.exe are extracted; the notepad entry has no contents to write.
  EXPECT_EQ(ExtractInstaller(out, folder).size(), std::size(sizes) + 1);
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    EXPECT_EQ(ReadFile(folder + "/{metatrader}/MQL4/Files/f" + std::to_string(i) + ".bin"),
              ReadFile(Dir_ / ("src/f" + std::to_string(i) + ".bin")))
        << "size " << sizes[i];
  // A target with no backslash after its placeholder, "{temp}helper.exe", still lands in a {temp}
  // folder.
  EXPECT_EQ(ReadFile(folder + "/{temp}/helper.exe"), ReadFile(Dir_ / "helper.exe"));

  const std::string json = InspectJson(*install, GetFileInfo(out).Size);
  EXPECT_TRUE(Contains(json, "\"name\": \"Caf\xC3\xA9 Trader\"")) << json;
  EXPECT_TRUE(Contains(json, "\"modified\": \"2020-06-01T12:00:00.25Z\"")) << json;
  EXPECT_TRUE(Contains(json, "\"modified\": \"2023-11-14T22:13:20.1234567Z\"")) << json;
  EXPECT_TRUE(Contains(json, "\"text\": \"Zur\xC3\xBC"
                             "ck\""))
      << json;
}

// Same manifest, key and stub must give identical bytes, so nothing in the output may depend on
// the time of the build or on chance.
TEST_F(Build, SameManifestKeyAndStubGiveTheSameBytes) {
  const std::string manifest = SampleFolder() + "/eapack.toml";
  Make(manifest, Dir_ / "one.exe");
  Make(manifest, Dir_ / "two.exe");
  EXPECT_EQ(ReadFile(Dir_ / "one.exe"), ReadFile(Dir_ / "two.exe"));

  TCipherKey other = kKey;
  // Flipping one bit of the key must change the output.
  other[15] ^= 1;
  Make(manifest, Dir_ / "three.exe", other);
  EXPECT_NE(ReadFile(Dir_ / "one.exe"), ReadFile(Dir_ / "three.exe"));

  // Without a key each build draws its own.
  Make(manifest, Dir_ / "r1.exe", std::nullopt);
  Make(manifest, Dir_ / "r2.exe", std::nullopt);
  EXPECT_NE(OpenInstaller(Dir_ / "r1.exe")->FileKey, OpenInstaller(Dir_ / "r2.exe")->FileKey);
  EXPECT_EQ(ExtractInstaller(Dir_ / "r2.exe", Dir_ / "r2").size(), 8u);
}

TEST_F(Build, FailureLeavesNoFileAndKeepsAnOldOutput) {
  WriteFile(Dir_.Path() / "out.exe", std::string("old installer"));
  // An empty product name makes PrepareBuild fail before anything is written.
  WriteFile(Dir_.Path() / "bad.toml", std::string("[product]\nname = \"\"\nversion = \"1.0\"\n"));
  EXPECT_THROW(Make(Dir_ / "bad.toml", Dir_ / "out.exe"), EManifestError);
  EXPECT_THROW(Make(Dir_ / "bad.toml", Dir_ / "new.exe"), EManifestError);
  // The failed build into out.exe left the old bytes, and new.exe was never created.
  EXPECT_EQ(ReadFile(Dir_ / "out.exe"), "old installer");

  // A source that goes away between the checks and the writing.
  WriteFile(Dir_.Path() / "a.bin", RandomBytes(5000, 3));
  WriteFile(Dir_.Path() / "ok.toml",
            std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n[[file]]\nsource = \"a.bin\"\n"
                        "target = '{app}\\a.bin'\n"));
  TBuildPlan plan = PrepareBuild({Dir_ / "ok.toml", Dir_ / "out.exe", Stub(), kKey, {}, {}});
  // The source is removed after PrepareBuild has checked it, so only WriteBuild can notice.
  std::filesystem::remove(Dir_.Path() / "a.bin");
  try {
    WriteBuild(plan);
    ADD_FAILURE() << "a missing source was not noticed";
  } catch (const Exception &e) {
    EXPECT_TRUE(Contains(e.what(), "a.bin")) << e.what();
  }
  EXPECT_EQ(ReadFile(Dir_ / "out.exe"), "old installer");
  // Only the four files created by the test remain, so the failed write left no partial or
  // temporary output beside them.
  std::vector<std::string> names = Dir_.List();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.toml", "ok.toml", "out.exe", "stub.exe"}));
}

TEST_F(Build, ChecksTheStubWithTheManifest) {
  WriteFile(Dir_.Path() / "bad.toml", std::string("[product]\nname = \"A\"\nversion = \"1\"\n"));
  const std::vector<std::string> problems =
      ProblemsOf({Dir_ / "bad.toml", Dir_ / "o.exe", Dir_ / "nostub.exe", {}, {}, {}});
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_TRUE(Contains(problems[0], "bad.toml:3:"));
  EXPECT_TRUE(Contains(problems[1], "nostub.exe: the installer stub does not exist"));

  WriteFile(Dir_.Path() / "ok.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n"));
  // 300 bytes of text are no PE image, so they cannot serve as a stub.
  WriteFile(Dir_.Path() / "text.exe", std::string(300, 'x'));
  EXPECT_TRUE(Contains(ProblemsOf({Dir_ / "ok.toml", Dir_ / "o.exe", Dir_ / "text.exe", {}, {}, {}}).at(0),
                       "text.exe: Unusable stub: it is not a Windows program"));

  // An installer is no stub: it would carry its package into the new one.
  Make(Dir_ / "ok.toml", Dir_ / "installer.exe");
  EXPECT_TRUE(
      Contains(ProblemsOf({Dir_ / "ok.toml", Dir_ / "o.exe", Dir_ / "installer.exe", {}, {}, {}}).at(0),
               "installer.exe: this is an installer or uninstaller already"));
  // A missing output folder is caught during the checks.
  EXPECT_TRUE(Contains(ProblemsOf({Dir_ / "ok.toml", Dir_ / "nofolder/o.exe", Stub(), {}, {}, {}}).at(0),
                       "the output's folder does not exist"));
  // None of the refused builds created o.exe.
  EXPECT_FALSE(GetFileInfo(Dir_ / "o.exe").Exists);
}

// Exactly 32 hex digits in either case are accepted. Empty, short, 34-digit and non-hex input give
// nullopt.
TEST(BuildKey, ParsesThirtyTwoHexDigits) {
  EXPECT_EQ(ParseKey("00112233445566778899aabbccddeeff"), std::optional<TCipherKey>(kKey));
  EXPECT_EQ(ParseKey("00112233445566778899AABBCCDDEEFF"), std::optional<TCipherKey>(kKey));
  for (const char *bad :
       {"", "0011", "00112233445566778899aabbccddeeff00", "0011223344556677889gaabbccddeeff"})
    EXPECT_FALSE(ParseKey(bad).has_value()) << bad;
}

} // namespace
} // namespace eapack::test
