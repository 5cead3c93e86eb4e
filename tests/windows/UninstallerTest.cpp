// Creating and registering the uninstaller on real files and on Wine's registry (roots redirected
// per test).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "install/RunReport.h"
#include "install/Uninstaller.h"
#include "native/EapackFixture.h"
#include "native/TestUtil.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"
#include "package/SignedUninstaller.h"
#include "package/UninstallData.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "windows/PlatformTestSupport.h"
#include "windows/ShellLinkTestSupport.h"
#include "windows/TestFiles.h"
#include "wizard/StartupWin.h"

namespace eapack {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::TRegistryOverride;
using test::TTempFolder;
using test::WriteBytes;

// The values of a key below HKEY_LOCAL_MACHINE as name=value (name?=value for a type other than
// REG_SZ), sorted by name: Wine lists them so, whatever the order they were written in.
std::vector<std::string> Values(const std::string &path) {
  std::vector<std::string> values;
  HKEY key = nullptr;
  // Opens the key in the 32-bit registry view; a key that cannot be opened gives an empty list.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Utf8ToWide(path).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key))
    return values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Both lengths are reset on every pass, because each call overwrites them with what it wrote.
    DWORD nameLength = 256;
    wchar_t data[1024];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    // Any non-zero status ends the loop; running out of values is the normal way it ends.
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE *>(data), &dataSize))
      break;
    // For example "DisplayName=Alpha", or "?=" for a value of another type.
    values.push_back(WideToUtf8(name) + (type == REG_SZ ? "=" : "?=") + WideToUtf8(data));
  }
  RegCloseKey(key);
  std::sort(values.begin(), values.end());
  return values;
}

// The entry's path under the uninstall list for a product.
std::string Key(const std::string &product) { return std::string(kUninstallKey) + "\\" + product; }

struct TFixture {
  TTempFolder Temp;
  TRegistryOverride Registry;
  TPvInstall Install;
  TRunReport Report;
  std::vector<TInstalledItem> Items;
  std::vector<std::string> Roots;
  std::vector<std::string> Lines;
  std::string App = Temp / "Program Files\\Alpha";
  std::string Menu = Temp / "Start Menu\\Alpha";
  std::string Exe = App + "\\Uninstall.exe";
  std::string Link = Menu + "\\Uninstall.lnk";
  Bytes Stub = test::RandomBytes(3000, 11);

  // An installer: the stub with its length at 136, then a package of `packageSize` bytes.
  explicit TFixture(std::size_t packageSize = 5000) {
    // Writes the stub's length little-endian into bytes 136 to 139: 3000 gives B8 0B 00 00.
    for (int i = 0; i < 4; ++i)
      Stub[136 + i] = static_cast<std::uint8_t>(Stub.size() >> (8 * i));
    // Random bytes as long as the stub plus the package, with the stub copied over the front, so
    // only the trailing packageSize bytes differ from it.
    Bytes installer = test::RandomBytes(Stub.size() + packageSize, 12);
    std::copy(Stub.begin(), Stub.end(), installer.begin());
    WriteBytes(Temp / "setup.exe", installer);
    Install.Clear();
    Install.FileName = Temp / "setup.exe";
    Install.ProductName = "Alpha";
    Install.Publisher = "Alpha Trading";
    Items = {{App, kItemFolder}, {Menu, kItemFolder}, {Temp / "MT4\\a.ex4", kItemFile}};
    Roots = {App, Menu, Temp / "MT4"};
    Report.ProgressMax = 10;
    Report.OnProgress = [this](const std::string &message, std::int32_t) { Lines.push_back(message); };
  }

  // Reads the current Install, Items and Roots, so a test can change them and call this again.
  void Create() { CreateUninstaller(Install, Report, Items, Roots, Exe, Link); }

  // What the uninstaller file must hold for the items recorded now.
  Bytes Expected() const {
    // The stub followed by the serialized uninstall data; no package bytes belong in the
    // uninstaller.
    TMemoryStream data;
    WriteUninstallData(Install, Items, Roots, data);
    Bytes bytes = Stub;
    bytes.insert(bytes.end(), data.Data().begin(), data.Data().end());
    return bytes;
  }
};

TEST(Uninstaller, WritesTheProgramPartWithTheDataRegistersItAndLinksIt) {
  TFixture f;
  f.Create();

  EXPECT_EQ(f.Lines, (std::vector<std::string>{"Creating unistaller ...", "Registering unistaller ..."}));
  // The link is appended to Items as a file, so the uninstaller also deletes it.
  EXPECT_EQ(f.Items.back(), (TInstalledItem{f.Link, kItemFile}));
  EXPECT_EQ(ReadBytes(f.Exe), f.Expected());
  // The temporary file is gone once the uninstaller is in place.
  EXPECT_FALSE(FileExists(f.App + "\\Uninstall.tmp"));

  TPvUninstall uninstall;
  uninstall.LoadFromFile(f.Exe);
  EXPECT_EQ(uninstall.ProductName, "Alpha");
  EXPECT_EQ(uninstall.FoldersToRemove, (std::vector<std::string>{f.App, f.Menu}));
  // Items are split by kind, and the link comes last among the files.
  EXPECT_EQ(uninstall.FilesToRemove, (std::vector<std::string>{f.Temp / "MT4\\a.ex4", f.Link}));
  EXPECT_EQ(uninstall.Roots, f.Roots);

  EXPECT_EQ(Values(Key("Alpha")),
            (std::vector<std::string>{"DisplayIcon=" + f.Exe, "DisplayName=Alpha", "Publisher=Alpha Trading",
                                      "QuietUninstallString=\"" + f.Exe + "\" /S",
                                      "UninstallString=\"" + f.Exe + "\""}));
  const auto link = test::ReadLink(f.Link);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->Path, f.Exe);
  EXPECT_EQ(link->WorkingDirectory, f.App);
}

TEST(Uninstaller, ASecondInstallationReplacesTheFileAndTheValues) {
  // A large first package, so that the second, much smaller installer must give a file with none
  // of the first file's tail.
  TFixture f(100000);
  // A value written beforehand, which registering leaves untouched.
  TRegKey::Create(TRegRoot::LocalMachine, Key("Alpha"), TRegAccess::Write).WriteString("Comments", "kept");
  f.Create();
  // The read-only attribute does not stop the next run from replacing the file.
  SetFileAttributesW(Utf8ToWide(f.Exe).c_str(), FILE_ATTRIBUTE_READONLY);

  // Another installer of the product with a much smaller package, which recorded other items.
  Bytes installer = f.Stub;
  installer.resize(installer.size() + 20, 0x5A);
  WriteBytes(f.Install.FileName, installer);
  f.Items = {{f.Temp / "only.txt", kItemFile}};
  f.Create();
  EXPECT_EQ(ReadBytes(f.Exe), f.Expected());
  TPvUninstall uninstall;
  uninstall.LoadFromFile(f.Exe);
  EXPECT_EQ(uninstall.FilesToRemove, (std::vector<std::string>{f.Temp / "only.txt", f.Link}));
  EXPECT_EQ(Values(Key("Alpha")),
            (std::vector<std::string>{"Comments=kept", "DisplayIcon=" + f.Exe, "DisplayName=Alpha",
                                      "Publisher=Alpha Trading", "QuietUninstallString=\"" + f.Exe + "\" /S",
                                      "UninstallString=\"" + f.Exe + "\""}));
}

TEST(Uninstaller, ASignedOneKeepsItsDataBesideItAndAnUnsignedOneAfterItTakesThemBack) {
  TFixture f;
  // A program part with PE headers, and what signing made of it.
  f.Stub = test::MakePeImage();
  // The length is written again because the stub was replaced.
  for (int i = 0; i < 4; ++i)
    f.Stub[136 + i] = static_cast<std::uint8_t>(f.Stub.size() >> (8 * i));
  Bytes installer = f.Stub;
  installer.resize(installer.size() + 700, 0x5A);
  WriteBytes(f.Install.FileName, installer);
  Bytes program = f.Stub;
  NormalizeProgramPart(program);
  Bytes signedProgram = program;
  signedProgram[0x80 + 4 + 20 + 64] = 0x77; // the PE checksum
  const Bytes table = test::RandomBytes(1200, 5);
  signedProgram.insert(signedProgram.end(), table.begin(), table.end());
  // The patch turns the normalized program part into the signed one: a changed checksum and a
  // 1200-byte table appended.
  f.Install.UninstallerPatch = MakeProgramPatch(program, signedProgram);
  const std::string data = f.App + "\\Uninstall.dat";

  f.Create();
  // With a patch, the exe holds exactly the signed program and the data go to Uninstall.dat beside
  // it.
  EXPECT_EQ(ReadBytes(f.Exe), signedProgram);
  TMemoryStream expected;
  WriteUninstallData(f.Install, f.Items, f.Roots, expected);
  EXPECT_EQ(ReadBytes(data), expected.Data());
  EXPECT_EQ(UninstallDataSource(f.Exe), data);
  auto entries = [&] {
    std::vector<std::string> names = test::Entries(f.App);
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(entries(), (std::vector<std::string>{"Uninstall.dat", "Uninstall.exe"}));

  // An update built without a sign command: one file again, and no data file to outlive it.
  f.Install.UninstallerPatch.clear();
  f.Create();
  EXPECT_EQ(ReadBytes(f.Exe), f.Expected());
  EXPECT_EQ(UninstallDataSource(f.Exe), f.Exe);
  EXPECT_EQ(entries(), std::vector<std::string>{"Uninstall.exe"});
}

TEST(Uninstaller, AnUninstallerInUseStaysAndTheRunGoesOn) {
  TFixture f;
  ForceDirectories(f.App);
  WriteBytes(f.Exe, {'o', 'l', 'd'});
  {
    // Open as a running program is: nobody may delete it.
    TWinFile running(f.Exe, TFileAccess::Read, kShareRead, TFileCreation::OpenExisting);
    EXPECT_NO_THROW(f.Create());
  }
  EXPECT_EQ(ReadBytes(f.Exe), (Bytes{'o', 'l', 'd'}));
  // The new uninstaller is still written, under the temporary name.
  EXPECT_EQ(ReadBytes(f.App + "\\Uninstall.tmp"), f.Expected()) << "left beside the old one";
  EXPECT_EQ(f.Lines.size(), 2u);
  ASSERT_EQ(f.Report.Diagnostics.size(), 1u) << "silent to the user, but kept for the log";
  EXPECT_NE(f.Report.Diagnostics[0].find("Uninstall.exe\" was not written"), std::string::npos)
      << f.Report.Diagnostics[0];
  // Registering and linking still go ahead.
  EXPECT_EQ(Values(Key("Alpha")).size(), 5u);
  EXPECT_TRUE(FileExists(f.Link));
}

TEST(Uninstaller, AnInstallerWithoutAValidProgramPartWritesNoUninstaller) {
  TFixture f;
  Bytes broken = ReadBytes(f.Install.FileName);
  // Byte 137 is the length's second byte: B8 0B becomes B8 7F, which is 32696 bytes, beyond the
  // 8000-byte installer.
  broken[137] = 0x7F; // a program part longer than the file
  WriteBytes(f.Install.FileName, broken);
  EXPECT_NO_THROW(f.Create());
  EXPECT_FALSE(FileExists(f.Exe));
  EXPECT_FALSE(FileExists(f.App + "\\Uninstall.tmp"));
  EXPECT_EQ(f.Report.Diagnostics.size(), 1u);
  // The product is still registered, although no uninstaller was written.
  EXPECT_EQ(Values(Key("Alpha")).size(), 5u);
}

TEST(Uninstaller, NothingIsWrittenUnderTheListForANameThatWouldNotNameTheProductsOwnKey) {
  for (const char *name : {"", "Beta\\", "\\"}) {
    TFixture f;
    f.Install.ProductName = name;
    TRegKey::Create(TRegRoot::LocalMachine, Key("Beta"), TRegAccess::Write)
        .WriteString("DisplayName", "Beta");
    f.Create();
    // No value lands on the list key itself.
    EXPECT_TRUE(Values(kUninstallKey).empty()) << name;
    EXPECT_EQ(Values(Key("Beta")), (std::vector<std::string>{"DisplayName=Beta"})) << name;
    EXPECT_TRUE(FileExists(f.Exe)) << name;
    EXPECT_TRUE(FileExists(f.Link)) << name;
  }
  EXPECT_EQ(UninstallKeyPath("Alpha"), Key("Alpha"));
  // A double-byte character whose second byte is a backslash is no separator.
  std::bitset<256> leadBytes;
  // Marks 0x83 as a lead byte of the code page.
  leadBytes[0x83] = true;
  // Here the backslash is the trail byte of the pair, so the name stays one component.
  EXPECT_EQ(UninstallKeyPath("\x83\\", leadBytes), Key("\x83\\"));
  // The second backslash stands alone as a separator, so no path is given.
  EXPECT_EQ(UninstallKeyPath("\x83\\\\", leadBytes), std::nullopt);
}

} // namespace
} // namespace eapack
