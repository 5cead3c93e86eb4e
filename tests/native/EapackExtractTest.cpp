/*
 * Tests ExtractionPath and the reading of installers. ExtractionPath splits a stored target into
 * folder and file parts, lower-casing the placeholder and refusing anything that could leave the
 * extraction folder or is not a usable name. Then ExtractInstaller and OpenInstaller are run on
 * installers that TPackageWriter writes onto a prepared stub: whole ones, cut ones and ones with
 * changed bytes. The shared rule is that checks on the whole package come before any writing, so a
 * refused installer leaves no folder behind.
 */
#include <gtest/gtest.h>

#include "EapackFixture.h"
#include "Extract.h"
#include "PackageReseal.h"
#include "ProductReport.h"
#include "ToolPlatform.h"
#include "package/Checksum.h"
#include "package/EncDec.h"
#include "package/PackageWriter.h"
#include "package/StubImage.h"

namespace eapack::test {
namespace {

using TParts = std::vector<std::string>;

TEST(ExtractionPath, KeepsThePlaceholderAsAFolderAndRefusesWaysOut) {
  // The placeholder becomes its own lower-cased folder; both slash kinds separate parts, and
  // repeated separators collapse. "{temp}helper.exe" splits right after the brace.
  const std::pair<const char *, TParts> good[] = {
      {"{metatrader}\\experts\\Alpha.ex4", {"{metatrader}", "experts", "Alpha.ex4"}},
      {"{MetaTrader}\\MQL4/Files\\a.csv", {"{metatrader}", "MQL4", "Files", "a.csv"}},
      {"{temp}helper.exe", {"{temp}", "helper.exe"}},
      {"{temp}\\\\helper.exe", {"{temp}", "helper.exe"}},
      {"{unknown}\\a.txt", {"{unknown}", "a.txt"}},
      {"relative\\a.txt", {"relative", "a.txt"}},
      {"{metatrader}\\\xD0\x98\xD0\xBD\xD0\xB4\\\xE4\xBA\xA4.ex4",
       {"{metatrader}", "\xD0\x98\xD0\xBD\xD0\xB4", "\xE4\xBA\xA4.ex4"}},
  };
  for (const auto &[target, parts] : good) {
    std::string problem;
    EXPECT_EQ(ExtractionPath(target, &problem), std::optional<TParts>(parts)) << target << ": " << problem;
  }
  const std::pair<const char *, const char *> bad[] = {
      {"{app}\\..\\..\\evil.txt", "\"..\""},
      {"..\\evil.txt", "\"..\""},
      {"{app}/../evil.txt", "\"..\""},
      {"{..\\..}\\evil.txt", "unusable part"},
      {"\\etc\\evil.txt", "absolute path"},
      {"/etc/evil.txt", "absolute path"},
      {"C:\\evil.txt", "drive"},
      {"{app}\\C:evil.txt", "drive"},
      {"{app}\\a.txt:stream", "drive or a stream"},
      {"{app}\\CON", "reserved device name"},
      {"{app}\\sub\\nul.txt", "reserved device name"},
      {"{app}\\.\\a", "is not a name"},
      {"{app}\\a\x01", "control character"},
      {"{app}\\a?", "\"?\""},
      {"{app}\\caf\xE9.txt", "not valid UTF-8"},
      {"{app}\\", "names no file"},
      {"{app}", "names no file"},
      {"", "names no file"},
  };
  // Each bad target must yield nullopt and a problem text containing the listed words.
  for (const auto &[target, message] : bad) {
    std::string problem;
    EXPECT_FALSE(ExtractionPath(target, &problem).has_value()) << target;
    EXPECT_NE(problem.find(message), std::string::npos) << target << ": " << problem;
  }
}

class Extract : public ::testing::Test {
protected:
  // Writes an installer of `writer` with the test stub; returns its path.
  std::string Write(const TPackageWriter &writer, const std::string &name = "in.exe") {
    // The stub is prepared first, then the writer appends the package to it.
    Bytes stub = MakePeImage();
    PrepareStubImage(stub);
    const std::string path = Dir_ / name;
    TFileStream out(path, TFileMode::Create);
    writer.WriteInstaller(stub, out);
    return path;
  }

  // Three files of 40, 340 and 640 bytes with times one second apart, a 300-byte license and one
  // translation.
  static TPackageWriter Sample() {
    TPackageWriter w;
    w.ProductName = "Alpha";
    w.VersionMajor = 2;
    w.FileKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    w.LicenseText = std::string(300, 'L');
    for (int i = 0; i < 3; ++i) {
      TPackageFile &f = w.Files.emplace_back();
      f.Target = "{metatrader}\\experts\\f" + std::to_string(i) + ".ex4";
      f.Modified = UnixToFileTime(1600000000 + i, 0);
      f.Created = f.Modified;
      f.Contents.Bytes = RandomBytes(static_cast<std::size_t>(40 + 300 * i), static_cast<std::uint32_t>(i));
    }
    w.Translations.push_back({1, "Weiter"});
    return w;
  }

  // Returns the message of an EInputError, or an empty string if the action succeeds; other
  // exceptions propagate.
  static std::string ErrorOf(const std::function<void()> &action) {
    try {
      action();
    } catch (const EInputError &e) {
      return e.what();
    }
    return {};
  }

  TScratch Dir_;
};

TEST_F(Extract, WritesNothingWhenAnyTargetLeadsOutOfTheFolder) {
  TPackageWriter w = Sample();
  // The third file, numbered from 1 in messages, climbs three folders up.
  w.Files[2].Target = "{app}\\..\\..\\..\\evil.txt";
  const std::string installer = Write(w);
  const std::string error = ErrorOf([&] { ExtractInstaller(installer, Dir_ / "x"); });
  EXPECT_NE(error.find("file 3: the target \"{app}\\..\\..\\..\\evil.txt\" leads out of its folder"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("nothing was extracted"), std::string::npos) << error;
  // The check on all targets runs before writing, so not even the extraction folder is created.
  EXPECT_FALSE(GetFileInfo(Dir_ / "x").Exists);
  EXPECT_FALSE(GetFileInfo(Dir_.Path().parent_path().string() + "/evil.txt").Exists);
}

TEST_F(Extract, RefusesTimesThatAreNoFileTimes) {
  TPackageWriter w = Sample();
  // A file time with its top bit set is refused before anything is written.
  w.Files[1].Modified = std::uint64_t{1} << 63;
  const std::string installer = Write(w);
  EXPECT_NE(
      ErrorOf([&] { ExtractInstaller(installer, Dir_ / "x"); }).find("file 2 has a time that is not valid"),
      std::string::npos);
  EXPECT_FALSE(GetFileInfo(Dir_ / "x").Exists);
}

TEST_F(Extract, ReplacesExistingFilesAndSetsTheirTimes) {
  const std::string installer = Write(Sample());
  // An existing file under the target path is overwritten, and its time is set from the package.
  WriteFile(Dir_.Path() / "x/{metatrader}/experts/f1.ex4", std::string("older"));
  ASSERT_EQ(ExtractInstaller(installer, Dir_ / "x").size(), 3u);
  const TPackageWriter w = Sample();
  for (int i = 0; i < 3; ++i) {
    const std::string path = Dir_ / ("x/{metatrader}/experts/f" + std::to_string(i) + ".ex4");
    const Bytes &bytes = w.Files[static_cast<std::size_t>(i)].Contents.Bytes;
    EXPECT_EQ(ReadFile(path), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(GetFileInfo(path).Modified, w.Files[static_cast<std::size_t>(i)].Modified);
  }
}

TEST_F(Extract, WritesTargetsOfAnyScriptUnderTheirNames) {
  TPackageWriter w = Sample();
  w.Files[0].Target = "{metatrader}\\\xD0\x98\xD0\xBD\xD0\xB4\\\xE4\xBA\xA4.ex4"; // "Инд\交易.ex4"
  ASSERT_EQ(ExtractInstaller(Write(w), Dir_ / "x").size(), 3u);
  const Bytes &bytes = w.Files[0].Contents.Bytes;
  EXPECT_EQ(
      ReadFile(Utf8Path(Dir_ / "x") / Utf8Path("{metatrader}/\xD0\x98\xD0\xBD\xD0\xB4/\xE4\xBA\xA4.ex4")),
      std::string(bytes.begin(), bytes.end()));
}

TEST_F(Extract, RefusesAFileInTheWayOfAFolder) {
  const std::string installer = Write(Sample());
  WriteFile(Dir_.Path() / "x/{metatrader}/experts", std::string("a file"));
  EXPECT_NE(ErrorOf([&] { ExtractInstaller(installer, Dir_ / "x"); }).find("is in the way"),
            std::string::npos);
}

TEST_F(Extract, RecognisesFilesThatAreNoInstaller) {
  Bytes uninstaller = MakePeImage();
  PrepareStubImage(uninstaller);
  // The stub length is written at offset 136, and an uninstall marker follows the stub in place of
  // a package.
  const auto start = static_cast<std::uint32_t>(uninstaller.size());
  Put32(uninstaller, 136, start);
  for (char c : std::string("QXRM\xFF\xFF\xFF\xFF"))
    uninstaller.push_back(static_cast<std::uint8_t>(c));
  uninstaller.push_back(0);
  WriteFile(Dir_.Path() / "Uninstall.exe", uninstaller);
  WriteFile(Dir_.Path() / "stub.exe", MakePeImage());
  WriteFile(Dir_.Path() / "short.exe", std::string("MZ"));
  const std::pair<std::string, const char *> cases[] = {
      {Dir_ / "Uninstall.exe", "this is an uninstaller (Uninstall.exe): it holds uninstall data, no package"},
      {Dir_ / "stub.exe", "not an installer: no package is appended to it"},
      {Dir_ / "short.exe", "not an installer: the file is too short"},
      {Dir_ / "missing.exe", "missing.exe"},
  };
  for (const auto &[path, message] : cases) {
    const std::string error = ErrorOf([&] { OpenInstaller(path); });
    EXPECT_NE(error.find(message), std::string::npos) << path << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

// Every cut of an installer is refused with a message, never read past its end.
TEST_F(Extract, RefusesEveryTruncatedInstaller) {
  TPackageWriter w = Sample();
  // Clearing the banner shortens the package, so the loop has fewer lengths to try.
  w.Banner.clear();
  const std::string whole = ReadFile(Write(w));
  // Offset 136 holds the stub length, as written by PrepareStubImage. Cuts step by 97 through the
  // stub and by 7 through the package.
  const std::size_t stubLength = Get32(Bytes(whole.begin(), whole.begin() + 140), 136);
  for (std::size_t length = 137; length < whole.size(); length += length < stubLength ? 97 : 7) {
    WriteFile(Dir_.Path() / "cut.exe", whole.substr(0, length));
    const std::string error = ErrorOf([&] { ExtractInstaller(Dir_ / "cut.exe", Dir_ / "x"); });
    EXPECT_TRUE(error.find("damaged installer") != std::string::npos ||
                error.find("not an installer") != std::string::npos)
        << "length " << length << ": " << error;
  }
  EXPECT_FALSE(GetFileInfo(Dir_ / "x").Exists);
}

// Damaged bytes anywhere in the package: the installer is read or refused, and whatever is
// extracted stays inside the folder.
TEST_F(Extract, SurvivesDamagedBytes) {
  const std::string whole = ReadFile(Write(Sample()));
  Bytes stub = MakePeImage();
  const std::size_t start = stub.size();
  const Bytes noise = RandomBytes(4000, 77);
  for (std::size_t round = 0; round < 300; ++round) {
    std::string damaged = whole;
    // Two noise bytes give a number up to 65535; taken modulo the package length, it puts the
    // damage always past the stub.
    const std::size_t at = start + (noise[round * 2] * 256u + noise[round * 2 + 1]) % (whole.size() - start);
    damaged[at] = static_cast<char>(noise[2000 + round]);
    WriteFile(Dir_.Path() / "d/in.exe", damaged);
    try {
      ExtractInstaller(Dir_ / "d/in.exe", Dir_ / "d/x");
    } catch (const EInputError &) {
    }
  }
  // Whatever 300 damaged installers did, only the installer and the extraction folder exist under
  // d, so nothing was written outside it.
  std::vector<std::string> names = Dir_.List("d");
  std::sort(names.begin(), names.end());
  EXPECT_TRUE(names == std::vector<std::string>{"in.exe"} ||
              names == (std::vector<std::string>{"in.exe", "x"}))
      << ::testing::PrintToString(names);
}

TEST_F(Extract, RefusesContentsThatCannotBeDeciphered) {
  TPackageWriter w = Sample();
  std::string bytes = ReadFile(Write(w));
  // The count byte of the last block of the last file, deciphered with the key, would exceed 15
  // after any change to that block: change its first byte.
  const auto install = OpenInstaller(Dir_ / "in.exe");
  const TPvInstallFile &last = *install->Files.back();
  std::string damaged = bytes;
  bool refused = false;
  // Values of the first byte of the last block are tried until extraction refuses one.
  for (int value = 0; value < 256 && !refused; ++value) {
    // DataOffset + DataSize - 16 is the start of the last stored block of the last file, the block
    // that holds the count.
    damaged[static_cast<std::size_t>(last.DataOffset + last.DataSize - 16)] = static_cast<char>(value);
    // The changed bytes are passed through Reseal before writing, and the error expected is the
    // one about deciphering.
    Reseal(damaged);
    WriteFile(Dir_.Path() / "bad.exe", damaged);
    const std::string error = ErrorOf([&] { ExtractInstaller(Dir_ / "bad.exe", Dir_ / "x"); });
    if (!error.empty()) {
      EXPECT_NE(error.find("cannot be deciphered"), std::string::npos) << error;
      // A file refused while being deciphered must not be left half written.
      EXPECT_FALSE(GetFileInfo(Dir_ / "x/{metatrader}/experts/f2.ex4").Exists) << "partial file left";
      refused = true;
    }
  }
  EXPECT_TRUE(refused);
}

// A changed byte is found by the checksum of the stored contents; where it passes that, a byte in a
// block before the last deciphers without error, and only the entry's checksum finds it.
TEST_F(Extract, RemovesAFileWhoseContentsDoNotMatchTheirChecksum) {
  std::string bytes = ReadFile(Write(Sample()));
  const auto install = OpenInstaller(Dir_ / "in.exe");
  // Flips the low bit of the first stored byte of the third file, a block before its last.
  bytes[static_cast<std::size_t>(install->Files[2]->DataOffset)] ^= 1;
  std::string resealed = bytes;
  Reseal(resealed);
  // The unresealed bytes are written first, so the checksum of the stored contents fails before
  // any file is extracted.
  WriteFile(Dir_.Path() / "bad.exe", bytes);
  // Found before anything is written.
  TRun run = RunCommand({"extract", Dir_ / "bad.exe", Dir_ / "x"});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Err.find(": damaged installer: the checksum of its stored contents does not match; nothing "
                         "was extracted"),
            std::string::npos)
      << run.Err;
  EXPECT_FALSE(GetFileInfo(Dir_ / "x").Exists);

  WriteFile(Dir_.Path() / "bad.exe", resealed);
  run = RunCommand({"extract", Dir_ / "bad.exe", Dir_ / "x"});
  EXPECT_EQ(run.Status, kExitInput);
  // After Reseal, the stored-contents check passes and only the third entry's checksum fails.
  // Files 1 and 2 are kept; file 3 is removed.
  EXPECT_NE(run.Err.find(Dir_ / "bad.exe" + ": damaged installer: the contents of file 3 "
                                            "{metatrader}\\experts\\f2.ex4 do not match their checksum"),
            std::string::npos)
      << run.Err;
  EXPECT_TRUE(GetFileInfo(Dir_ / "x/{metatrader}/experts/f1.ex4").IsFile);
  EXPECT_FALSE(GetFileInfo(Dir_ / "x/{metatrader}/experts/f2.ex4").Exists);
}

using InspectIntegrity = Extract;

TEST_F(InspectIntegrity, ShowsTheIntegrityDataAndEachEntrysChecksum) {
  const std::string installer = Write(Sample());
  const std::string size = std::to_string(GetFileInfo(installer).Size);
  TRun run = RunCommand({"inspect", installer});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  // The text report gives the file length, the fields checksum result and how many entries carry a
  // checksum.
  EXPECT_NE(run.Out.find("Integrity: length " + size + " bytes, fields checksum ok, 3 entry checksums\n"),
            std::string::npos)
      << run.Out;

  run = RunCommand({"inspect", "--json", installer});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(
      run.Out.find("\"integrity\": {\n    \"length\": " + size +
                   ",\n    \"fields_ok\": true,\n    \"entry_checksums\": 3,\n    \"problem\": \"\"\n  }"),
      std::string::npos)
      << run.Out;
  // The entry checksum shown is that of the plaintext of the second file.
  const Bytes plain = Sample().Files[1].Contents.Bytes;
  const TChecksum sum = Checksum(plain.data(), plain.size());
  char hex[33];
  // Two hex digits per byte; the NUL each snprintf adds is overwritten by the next pair, and the
  // last one ends the string.
  for (std::size_t i = 0; i < sum.size(); ++i)
    std::snprintf(hex + 2 * i, 3, "%02x", sum[i]);
  EXPECT_NE(run.Out.find("\"checksum\": \"" + std::string(hex) + "\""), std::string::npos) << run.Out;
}

// Damage that the readers themselves do not notice: the report is printed, with the problem, and
// the command fails naming the file; extract takes nothing from such an installer.
TEST_F(InspectIntegrity, ReportsDamageAndFails) {
  const std::string whole = ReadFile(Write(Sample()));
  std::string changedField = whole;
  // The license is stored scrambled, so the scrambled form is searched for to find its bytes in
  // the file.
  const std::string license = ScrambleText(std::string(300, 'L'));
  changedField[whole.find(license) + 10] ^= 0x20; // still a valid scrambled character
  // Appended bytes leave every field intact but change the length the integrity data records.
  const std::string longer = whole + "appended";
  const std::pair<std::string, std::string> cases[] = {
      {changedField, "the checksum of its fields does not match"},
      {longer,
       "it is " + std::to_string(longer.size()) + " bytes long instead of " + std::to_string(whole.size())},
  };
  for (const auto &[bytes, problem] : cases) {
    WriteFile(Dir_.Path() / "bad.exe", bytes);
    TRun run = RunCommand({"inspect", Dir_ / "bad.exe"});
    EXPECT_EQ(run.Status, kExitInput) << problem;
    // The text report is still printed with the problem on the integrity line, even though the
    // command fails.
    EXPECT_NE(run.Out.find("entry checksums; damaged: " + problem + "\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find(Dir_ / "bad.exe" + ": damaged installer: " + problem), std::string::npos)
        << run.Err;
    run = RunCommand({"inspect", "--json", Dir_ / "bad.exe"});
    EXPECT_EQ(run.Status, kExitInput);
    EXPECT_NE(run.Out.find("\"problem\": \"" + problem + "\""), std::string::npos) << run.Out;
    run = RunCommand({"extract", Dir_ / "bad.exe", Dir_ / "x"});
    // Extraction refuses the same damage and names it, then states that nothing was extracted.
    EXPECT_NE(run.Err.find(problem + "; nothing was extracted"), std::string::npos) << run.Err;
    EXPECT_FALSE(GetFileInfo(Dir_ / "x").Exists);
  }
}

} // namespace
} // namespace eapack::test
