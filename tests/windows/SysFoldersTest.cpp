// System folders from the registry values, system calls and environment of this process, with the
// registry roots redirected per test.
#include <gtest/gtest.h>

#include "install/SysFolders.h"
#include "platform/Registry.h"
#include "windows/PlatformTestSupport.h"

namespace eapack {
namespace {

using test::TRegistryOverride;

// kShell is written under both the current user and the local machine; kMachine and kSetup are
// written under the local machine only.
const std::wstring kShell = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::wstring kMachine = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const std::wstring kSetup = L"Software\\Microsoft\\Windows\\CurrentVersion\\Setup";

// Sets an environment variable for the test's duration.
class TEnvironment {
public:
  TEnvironment(const wchar_t *name, const wchar_t *value) : Name_(name) {
    wchar_t old[32768];
    // 32768 characters is the largest environment value; a result of 0 (missing or empty) or one
    // too big for the buffer counts as absent, so the destructor removes the variable instead of
    // restoring it.
    const DWORD n = GetEnvironmentVariableW(name, old, 32768);
    Had_ = n > 0 && n < 32768;
    if (Had_)
      Old_ = old;
    SetEnvironmentVariableW(name, value);
  }
  ~TEnvironment() { SetEnvironmentVariableW(Name_.c_str(), Had_ ? Old_.c_str() : nullptr); }

private:
  std::wstring Name_, Old_;
  bool Had_ = false;
};

TEST(SysFolders, ReadsShellFoldersAndMachineSettings) {
  TRegistryOverride registry;
  TEnvironment env(L"EAPACK_TEST_ROOT", L"E:\\Root");
  TRegistryOverride::SetString(HKEY_CURRENT_USER, kShell, L"Desktop", L"C:\\users\\me\\Desktop");
  TRegistryOverride::SetString(HKEY_CURRENT_USER, kShell, L"Programs", L"C:\\users\\me\\Programs\\");
  TRegistryOverride::SetString(HKEY_CURRENT_USER, kShell, L"Personal", L"%EAPACK_TEST_ROOT%\\Docs",
                               REG_EXPAND_SZ);
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kShell, L"Common Programs", L"C:\\ProgramData\\Programs");
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kMachine, L"ProgramFilesDir", L"%EAPACK_TEST_ROOT%\\PF",
                               REG_EXPAND_SZ);
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kMachine, L"CommonFilesDir", L"C:\\Common");

  EXPECT_EQ(GetSysFolder(sfDesktop, false), "C:\\users\\me\\Desktop");
  // With true a backslash is appended; a value that already ends in one, as Programs does, keeps
  // just that one.
  EXPECT_EQ(GetSysFolder(sfDesktop, true), "C:\\users\\me\\Desktop\\");
  // 130 and sfPrograms both read the Programs value.
  EXPECT_EQ(GetSysFolder(130, false), "C:\\users\\me\\Programs\\"); // kind 2
  EXPECT_EQ(GetSysFolder(sfPrograms, true), "C:\\users\\me\\Programs\\");
  EXPECT_EQ(GetSysFolder(sfPersonal, false), "%EAPACK_TEST_ROOT%\\Docs"); // shell folders as stored
  EXPECT_EQ(GetSysFolder(sfProgramFiles, false), "E:\\Root\\PF");         // machine settings expanded
  EXPECT_EQ(GetSysFolder(sfCommonFiles, false), "C:\\Common");
  EXPECT_EQ(GetSysFolder(sfCommonPrograms, false), "C:\\ProgramData\\Programs");
  // ProgramFolder joins the expanded ProgramFilesDir, E:\Root\PF, with the name; StartMenuFolder
  // does the same with Common Programs.
  EXPECT_EQ(ProgramFolder("Alpha"), "E:\\Root\\PF\\Alpha");
  EXPECT_EQ(StartMenuFolder("Alpha"), "C:\\ProgramData\\Programs\\Alpha");
  EXPECT_EQ(GetSysFolder(sfFonts, false), ""); // value missing
  EXPECT_EQ(GetSysFolder(sfConfigPath, false), "");
  EXPECT_EQ(GetSysFolder(45, false), "");
  // Even an empty folder gets the backslash when it is asked for, giving a lone "\".
  EXPECT_EQ(GetSysFolder(45, true), "\\");
  EXPECT_EQ(GetSysFolder(127, false), "");
}

TEST(SysFolders, MissingKeysGiveEmptyFoldersAndAreCreated) {
  TRegistryOverride registry;
  // With no keys each folder is empty, and the lookups create the shell-folders and
  // machine-settings keys, which then open.
  EXPECT_EQ(GetSysFolder(sfAppData, false), "");
  EXPECT_EQ(GetSysFolder(sfCommonDesktop, false), "");
  EXPECT_EQ(GetSysFolder(sfProgramFiles, false), "");
  EXPECT_TRUE(TRegKey::Open(TRegRoot::CurrentUser, kShellFoldersKey, TRegAccess::Read));
  EXPECT_TRUE(TRegKey::Open(TRegRoot::LocalMachine, kMachineSettingsKey, TRegAccess::Read));
  // An empty Program Files base still gets the separator: "" plus "\Alpha".
  EXPECT_EQ(ProgramFolder("Alpha"), "\\Alpha"); // no check is made
}

TEST(SysFolders, ValueOfAnotherTypeIsAnError) {
  TRegistryOverride registry;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kShell.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const DWORD number = 1;
  RegSetValueExW(key, L"Cache", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number));
  RegCloseKey(key);
  // Cache holds a REG_DWORD; a value that is not a string throws ERegistryError rather than
  // reading as empty.
  EXPECT_THROW(GetSysFolder(sfCache, false), ERegistryError);
}

TEST(SysFolders, BootFolderDropsOneTrailingBackslash) {
  TRegistryOverride registry;
  // Reading BootDir does not create the Setup key; with no key, or with a key that has no BootDir,
  // the result is "C:".
  EXPECT_EQ(GetSysFolder(sfBootDir, false), "C:");                                  // no key at all
  EXPECT_FALSE(TRegKey::Open(TRegRoot::LocalMachine, kSetupKey, TRegAccess::Read)); // not created
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kSetup, L"Other", L"x");
  EXPECT_EQ(GetSysFolder(sfBootDir, false), "C:"); // no value
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kSetup, L"BootDir", L"D:\\");
  // Only one trailing backslash goes: "D:\" gives "D:", and asking for the backslash gives "D:\"
  // back.
  EXPECT_EQ(GetSysFolder(sfBootDir, false), "D:");
  EXPECT_EQ(GetSysFolder(sfBootDir, true), "D:\\");
}

TEST(SysFolders, SystemCallsAndTheTemporaryFolder) {
  TEnvironment tmp(L"TMP", L"C:\\eapack tmp");
  wchar_t windows[MAX_PATH], system[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(GetSysFolder(sfWindows, false), WideToUtf8(windows));
  EXPECT_EQ(GetSysFolder(sfSystem, false), WideToUtf8(system));
  // The system drive is the first two characters of the system folder, such as "C:".
  EXPECT_EQ(GetSysFolder(sfSystemDrive, false), WideToUtf8(system).substr(0, 2));
  // The temporary folder comes from TMP and ends in a backslash even when none is asked for.
  EXPECT_EQ(GetSysFolder(sfTemp, false), "C:\\eapack tmp\\"); // with its backslash
  EXPECT_EQ(GetSysFolder(sfTemp, true), "C:\\eapack tmp\\");
}

TEST(SysFolders, PlaceholderTableHoldsTheNineInOrder) {
  TRegistryOverride registry;
  TEnvironment tmp(L"TMP", L"C:\\tmp");
  TRegistryOverride::SetString(HKEY_CURRENT_USER, kShell, L"Desktop", L"C:\\me\\Desktop");
  TRegistryOverride::SetString(HKEY_CURRENT_USER, kShell, L"Personal", L"C:\\me\\Docs");
  TRegistryOverride::SetString(HKEY_CURRENT_USER, kShell, L"Local AppData", L"C:\\me\\Local");
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kMachine, L"ProgramFilesDir", L"C:\\Program Files (x86)");
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, kSetup, L"BootDir", L"C:\\");
  wchar_t windows[MAX_PATH], system[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  GetSystemDirectoryW(system, MAX_PATH);

  TPlaceholders table;
  // GetPlaceholders replaces the table's content, so this stale entry is gone afterwards.
  table.Set("{stale}", "x");
  GetPlaceholders(table, "Alpha");
  // The nine come in a fixed order: {app} is ProgramFilesDir plus the name, {bootdir} drops
  // BootDir's backslash, and the two virtual-store entries put VirtualStore under Local AppData,
  // with {virtualstoreapp} appending the app path without its drive letter.
  const std::vector<std::string> expected = {
      "{app}=C:\\Program Files (x86)\\Alpha",
      "{bootdir}=C:",
      "{windir}=" + WideToUtf8(windows),
      "{winsysdir}=" + WideToUtf8(system),
      "{mydocuments}=C:\\me\\Docs",
      "{desktop}=C:\\me\\Desktop",
      "{temp}=C:\\tmp\\",
      "{virtualstore}=C:\\me\\Local\\VirtualStore",
      "{virtualstoreapp}=C:\\me\\Local\\VirtualStore\\Program Files (x86)\\Alpha",
  };
  EXPECT_EQ(table.Text(), expected);
  // VirtualStorePath drops the drive "D:" and puts the rest under Local AppData's VirtualStore.
  EXPECT_EQ(VirtualStorePath("D:\\MT4"), "C:\\me\\Local\\VirtualStore\\MT4");
  // A placeholder that is not in the table stays as written.
  EXPECT_EQ(ExpandPlaceholders("{metatrader}\\x.ex4", table), "{metatrader}\\x.ex4");
}

} // namespace
} // namespace eapack
