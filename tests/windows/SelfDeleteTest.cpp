// Self-removal for real: the batch runs under the system's command interpreter and removes a
// program once it has ended.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "install/SysFolders.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "uninstall/SelfDelete.h"
#include "windows/TestFiles.h"

#include <sddl.h> // after the Windows headers it builds on

namespace eapack {
namespace {

using test::Entries;
using test::TTempFolder;
using test::WaitFor;

// Points TMP and TEMP of this process (and so of the processes it starts) at a folder for the
// fixture's lifetime.
class TTempOverride {
public:
  explicit TTempOverride(const std::string &folder) {
    for (const wchar_t *name : {L"TMP", L"TEMP"}) {
      wchar_t value[MAX_PATH * 2];
      const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
      Saved_.push_back({name, n ? std::optional<std::wstring>(value) : std::nullopt});
      SetEnvironmentVariableW(name, Utf8ToWide(folder).c_str());
    }
  }
  TTempOverride(const TTempOverride &) = delete;
  TTempOverride &operator=(const TTempOverride &) = delete;
  ~TTempOverride() {
    for (const auto &[name, value] : Saved_)
      SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }

private:
  std::vector<std::pair<const wchar_t *, std::optional<std::wstring>>> Saved_;
};

// A running copy of the lingering program at `path`, ending after `ms`.
TProcess StartLingering(const std::string &path, unsigned ms) {
  EXPECT_TRUE(CopyFileW(Utf8ToWide(EAPACK_LINGERING_EXE).c_str(), Utf8ToWide(path).c_str(), TRUE));
  auto process = TProcess::Start(path, "\"" + path + "\" " + std::to_string(ms), ExtractFileDir(path));
  EXPECT_TRUE(process.has_value());
  return std::move(*process);
}

// The access-allowed entries of a DACL by well-known account, and whether it is protected from
// inheritance.
struct TAcl {
  bool Protected = false;
  std::vector<std::tuple<WELL_KNOWN_SID_TYPE, ACCESS_MASK, BYTE>> Allowed; // account, rights, flags
  int Others = 0;
};

TAcl ReadAcl(PSECURITY_DESCRIPTOR descriptor) {
  TAcl acl;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  acl.Protected = (control & SE_DACL_PROTECTED) != 0;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  for (DWORD i = 0; present && dacl && i < dacl->AceCount; ++i) {
    void *ace = nullptr;
    GetAce(dacl, i, &ace);
    const auto *header = static_cast<ACE_HEADER *>(ace);
    const auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(ace);
    PSID sid = const_cast<DWORD *>(&allowed->SidStart);
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE && IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
      acl.Allowed.emplace_back(WinBuiltinAdministratorsSid, allowed->Mask, header->AceFlags);
    else if (header->AceType == ACCESS_ALLOWED_ACE_TYPE && IsWellKnownSid(sid, WinLocalSystemSid))
      acl.Allowed.emplace_back(WinLocalSystemSid, allowed->Mask, header->AceFlags);
    else
      ++acl.Others;
  }
  return acl;
}

// Wine keeps no security descriptor on the folders it makes, so the one the batch folder is made
// with is checked here as the system reads it.
TEST(SelfDelete, TheBatchFolderIsWritableByAdministratorsAndTheSystemOnly) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(Utf8ToWide(kBatchFolderSecurity).c_str(),
                                                                   SDDL_REVISION_1, &descriptor, nullptr));
  const TAcl acl = ReadAcl(descriptor);
  LocalFree(descriptor);
  const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  EXPECT_TRUE(acl.Protected);
  EXPECT_EQ(acl.Others, 0);
  EXPECT_EQ(acl.Allowed, (std::vector<std::tuple<WELL_KNOWN_SID_TYPE, ACCESS_MASK, BYTE>>{
                             {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS, inherited},
                             {WinLocalSystemSid, FILE_ALL_ACCESS, inherited}}));
}

TEST(SelfDelete, RemovesTheProgramOnceItHasEndedThenItsFolderThenItself) {
  // The second temporary folder has blanks in its path; the program's folder has blanks, a per cent
  // sign, which the interpreter would otherwise take for a variable, and a letter that the ANSI and
  // the OEM code pages put at different bytes.
  for (const char *tempName : {"Temp", "Local Temp with blanks"}) {
    SCOPED_TRACE(tempName);
    TTempFolder root;
    const std::string temp = root / tempName;
    ForceDirectories(temp);
    const TTempOverride tempOverride(temp);
    ASSERT_EQ(GetSysFolder(sfTemp, true), temp + "\\");
    const std::string app = root / "Program Files\\\xD6l Trend Pro 100%";
    ForceDirectories(app);
    const std::string program = app + "\\Uninstall.exe";
    TProcess running = StartLingering(program, 2500);

    ASSERT_TRUE(ScheduleSelfDelete(program, true));
    // The batch sits alone in a new folder of its own.
    const std::vector<std::string> entries = Entries(temp);
    ASSERT_EQ(entries.size(), 1u);
    const std::string batchFolder = temp + "\\" + entries[0];
    EXPECT_EQ(entries[0].size(), 17u) << entries[0];
    EXPECT_EQ(Entries(batchFolder), (std::vector<std::string>{entries[0] + ".bat"}));

    // While the program runs its file stays.
    Sleep(1200);
    EXPECT_TRUE(FileExists(program));
    ASSERT_TRUE(running.Wait(10000));
    EXPECT_TRUE(WaitFor([&] { return !FileExists(program); }, 15));
    EXPECT_TRUE(WaitFor([&] { return !DirectoryExists(app); }, 10));
    EXPECT_TRUE(WaitFor([&] { return Entries(temp).empty(); }, 10)) << "the batch and its folder are gone";
    EXPECT_TRUE(DirectoryExists(root / "Program Files"));
  }
}

TEST(SelfDelete, AFolderWithOtherFilesOrWithoutTheFlagStays) {
  TTempFolder root;
  const TTempOverride tempOverride(root / "");
  ForceDirectories(root / "A");
  ForceDirectories(root / "B");
  { TWinFile other(root / "A\\notes.txt", TFileAccess::Write, kShareRead, TFileCreation::CreateNew); }
  TProcess a = StartLingering(root / "A\\Uninstall.exe", 500);
  TProcess b = StartLingering(root / "B\\Uninstall.exe", 500);
  ASSERT_TRUE(ScheduleSelfDelete(root / "A\\Uninstall.exe", true));
  ASSERT_TRUE(ScheduleSelfDelete(root / "B\\Uninstall.exe", false));
  EXPECT_TRUE(WaitFor(
      [&] { return !FileExists(root / "A\\Uninstall.exe") && !FileExists(root / "B\\Uninstall.exe"); }, 15));
  EXPECT_TRUE(WaitFor([&] { return Entries(root.Path()).size() == 2; }, 10)) << "only A and B are left";
  EXPECT_TRUE(FileExists(root / "A\\notes.txt"));
  EXPECT_TRUE(DirectoryExists(root / "B"));
}

TEST(SelfDelete, TheBatchGivesUpOnAFileThatStaysLockedAndStillRemovesItself) {
  TTempFolder root;
  ForceDirectories(root / "run dir");
  const std::string locked = root / "app\\Uninstall.exe";
  ForceDirectories(root / "app");
  // Held open without delete sharing: every delete fails, as for a program that never ends.
  TWinFile holder(locked, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);

  TSelfDeleteBatch batch;
  batch.FilePath = locked;
  batch.FolderPath = root / "app\\";
  batch.BatchFolder = root / "run dir";
  batch.BatchPath = batch.BatchFolder + "\\run.bat";
  batch.SystemFolder = GetSysFolder(sfSystem, false);
  batch.Tries = 2;
  {
    const std::string text = SelfDeleteBatchText(batch);
    TWinFile file(batch.BatchPath, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);
    file.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }
  const std::string cmd = batch.SystemFolder + "\\cmd.exe";
  auto process = TProcess::Start(cmd, "\"" + cmd + "\" /d /c \"\"" + batch.BatchPath + "\"\"", root.Path(),
                                 TStartOptions{false, true, false, SelfDeleteVariables(batch)});
  ASSERT_TRUE(process);
  ASSERT_TRUE(process->Wait(30000)) << "the batch ends on its own";
  EXPECT_TRUE(FileExists(locked));
  EXPECT_TRUE(WaitFor([&] { return !DirectoryExists(batch.BatchFolder); }, 10));
  EXPECT_TRUE(DirectoryExists(root / "app"));
}

} // namespace
} // namespace eapack
