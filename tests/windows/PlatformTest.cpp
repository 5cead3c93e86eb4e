// The Win32 platform layer on real files and on Wine's registry (roots redirected per test).
#include <gtest/gtest.h>

#include <shlobj.h>

#include <stdexcept>

#include "platform/Com.h"
#include "platform/Files.h"
#include "platform/Libraries.h"
#include "platform/Registry.h"
#include "platform/Threads.h"
#include "platform/Win.h"
#include "windows/PlatformTestSupport.h"

namespace eapack {
namespace {

using test::TRegistryOverride;
using test::TTempFolder;
using test::WriteText;

TEST(PlatformFiles, ForceDirectoriesMakesEveryMissingParent) {
  TTempFolder temp;
  const std::string deep = temp / "a\\b\\c";
  // A trailing backslash is accepted, and every missing level from a to c is created.
  ForceDirectories(deep + "\\");
  EXPECT_TRUE(DirectoryExists(deep));
  ForceDirectories(deep); // existing: nothing to do
  // Forward slashes also work as separators; the check below uses the backslash form of the same
  // path.
  ForceDirectories(temp / "x/y");
  EXPECT_TRUE(DirectoryExists(temp / "x\\y"));
}

// The message quotes the part of the path that exists as a file and blocks the rest, not the full
// path that was asked for.
TEST(PlatformFiles, ForceDirectoriesNamesWhatCannotBeMade) {
  TTempFolder temp;
  WriteText(temp / "file", "x");
  try {
    ForceDirectories(temp / "file\\sub");
    FAIL() << "no error";
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("\"" + (temp / "file") + "\""), std::string::npos) << e.what();
  }
  // An empty path is an error, not a no-op.
  EXPECT_THROW(ForceDirectories(""), EFileError);
}

// A root keeps its backslash ("C:\\"), a drive-relative name keeps only "C:", a bare name has an
// empty folder, and a trailing separator gives an empty name with only that last separator
// dropped.
TEST(PlatformFiles, SplitsPathsIntoFolderAndName) {
  const struct {
    const char *path, *dir, *name;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a", "b.txt"},
      {"C:\\b.txt", "C:\\", "b.txt"},
      {"C:b.txt", "C:", "b.txt"},
      {"b.txt", "", "b.txt"},
      {"\\\\server\\share\\x.ex4", "\\\\server\\share", "x.ex4"},
      {"C:\\a/b\\", "C:\\a/b", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
}

TEST(PlatformFiles, CreateNewRefusesAnExistingNameAndSharingHoldsOthersOff) {
  TTempFolder temp;
  const std::string path = temp / "held.bin";
  // Sharing is read-only, so the other openers below are kept out while this handle is open.
  TWinFile held(path, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);
  // CreateNew fails on a name that already exists, even when all sharing is asked for.
  EXPECT_THROW(TWinFile(path, TFileAccess::Write, kShareAll, TFileCreation::CreateNew), EFileError);
  EXPECT_THROW(TWinFile(path, TFileAccess::Write, kShareAll, TFileCreation::OpenExisting), EFileError);
  unsigned long error = 0;
  // RemoveFile returns false and passes the system code back through the optional pointer.
  EXPECT_FALSE(RemoveFile(path, &error));
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
  held.Close();
  // Once the handle is closed, the same removal succeeds.
  EXPECT_TRUE(RemoveFile(path));
  EXPECT_FALSE(FileExists(path));
}

TEST(PlatformFiles, TimesAttributesAndRenames) {
  TTempFolder temp;
  const std::string path = temp / "t.txt";
  WriteText(path, "abc");
  constexpr std::uint64_t created = 0x01D0000011111111, modified = 0x01D1000022222222;
  SetFileTimes(path, created, modified, modified);
  // ListedLastWriteTime returns the written time; for a missing file it returns an empty optional.
  EXPECT_EQ(ListedLastWriteTime(path), modified);
  EXPECT_FALSE(ListedLastWriteTime(temp / "missing.txt"));

  // The read-only attribute makes the removal fail with ERROR_ACCESS_DENIED.
  SetFileAttributesW(Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  unsigned long error = 0;
  EXPECT_FALSE(RemoveFile(path, &error));
  EXPECT_EQ(error, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
  // ClearReadOnly clears only the read-only bit, and the hidden bit stays.
  EXPECT_TRUE(ClearReadOnly(path));
  const auto attributes = FileAttributes(path).value_or(0);
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), FILE_ATTRIBUTE_HIDDEN);
  // A missing file counts as success.
  EXPECT_TRUE(ClearReadOnly(temp / "missing.txt"));

  EXPECT_TRUE(RenameFile(path, temp / "u.txt"));
  WriteText(path, "new");
  // The target u.txt already exists, so the rename fails.
  EXPECT_FALSE(RenameFile(path, temp / "u.txt")); // never replaces
  EXPECT_FALSE(RemoveFolder(temp.Path()));        // not empty
}

// Jobs run one at a time on another thread, in the order handed over; Post and the end of the
// worker wait for the job in hand.
TEST(PlatformThreads, WorkerRunsJobsInOrderOnItsOwnThread) {
  std::vector<int> done;
  DWORD jobThread = 0;
  {
    TWorkerThread worker;
    // With no job handed over, Wait returns at once.
    worker.Wait(); // nothing handed over: returns at once
    for (int i = 0; i < 50; ++i)
      worker.Post([&done, &jobThread, i] {
        jobThread = GetCurrentThreadId();
        // Because job 0 sleeps, the later Posts find the worker busy, and the order of done shows
        // that each one waited for the job in hand.
        if (i == 0)
          Sleep(50); // the next Post must wait for it
        done.push_back(i);
      });
    worker.Wait();
    EXPECT_EQ(done.size(), 50u);
    // Jobs run on a thread other than the test's own.
    EXPECT_NE(jobThread, GetCurrentThreadId());
    // This job is not waited for here; the worker's destruction at the end of the scope must
    // finish it before done is read.
    worker.Post([&done] {
      Sleep(50);
      done.push_back(50);
    });
  } // the end waits for the job in hand
  // Expected order: 0 through 50, one entry for each job, with none repeated.
  std::vector<int> expected(51);
  for (int i = 0; i <= 50; ++i)
    expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(done, expected);
}

// What a job raises does not end the process: it comes back to the owner from the Wait, or the
// Post, that takes the job back, and the worker goes on with the next job.
TEST(PlatformThreads, WhatAJobRaisesIsRaisedToTheOwner) {
  int done = 0;
  {
    TWorkerThread worker;
    worker.Post([] { throw EFileError("Cannot move \"a\"", ERROR_ACCESS_DENIED); });
    try {
      // The EFileError from the job comes back from Wait, caught here through its Exception base,
      // and still carries its message.
      worker.Wait();
      ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
      EXPECT_NE(std::string(e.what()).find("Cannot move \"a\""), std::string::npos) << e.what();
    }
    // The error was taken back by the first Wait, so this Wait returns normally.
    worker.Wait(); // raised once only
    worker.Post([&done] { ++done; });
    worker.Wait();
    EXPECT_EQ(done, 1);

    worker.Post([] { throw std::runtime_error("second"); });
    // A std::runtime_error from a job reaches the owner as an Exception, here from the next Post,
    // and that Post's own job is not run.
    EXPECT_THROW(worker.Post([&done] { ++done; }), Exception); // not handed over
    worker.Wait();
    EXPECT_EQ(done, 1);
    // This job's error is still pending when the worker is destroyed; it is dropped, and the
    // process goes on.
    worker.Post([] { throw 42; }); // still in hand at the end: dropped
  }
  EXPECT_EQ(done, 1);
}

TEST(PlatformRegistry, ReadsWritesAndDeletesInTheRedirectedRoots) {
  TRegistryOverride registry;
  // Open returns an empty optional for a key that does not exist.
  EXPECT_FALSE(TRegKey::Open(TRegRoot::LocalMachine, "Software\\Alpha", TRegAccess::Read));
  {
    TRegKey key = TRegKey::Create(TRegRoot::LocalMachine, "Software\\Alpha\\Sub", TRegAccess::ReadWrite);
    // A UTF-8 value with characters from several scripts must read back byte for byte.
    key.WriteString("Name", "Caf\xC3\xA9 \xD0\x90\xE4\xBA\xA4");
    // An empty string is stored and read as "", which is distinct from the nullopt returned for a
    // missing value.
    key.WriteString("Empty", "");
    EXPECT_EQ(key.ReadString("Name"), "Caf\xC3\xA9 \xD0\x90\xE4\xBA\xA4");
    EXPECT_EQ(key.ReadString("Empty"), "");
    EXPECT_EQ(key.ReadString("Missing"), std::nullopt);
    // DeleteValue reports whether there was a value to delete.
    EXPECT_TRUE(key.DeleteValue("Empty"));
    EXPECT_FALSE(key.DeleteValue("Empty"));
  }
  TRegistryOverride::SetString(HKEY_LOCAL_MACHINE, L"Software\\Alpha", L"Expand", L"%SystemRoot%\\x",
                               REG_EXPAND_SZ);
  HKEY raw = nullptr;
  // The raw write uses the same 32-bit registry view as SetString, so that TRegKey sees both
  // values under one key.
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Alpha", 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                  nullptr, &raw, nullptr);
  const DWORD number = 5;
  RegSetValueExW(raw, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number));
  RegCloseKey(raw);

  const auto alpha = TRegKey::Open(TRegRoot::LocalMachine, "Software\\Alpha", TRegAccess::Read);
  ASSERT_TRUE(alpha);
  // REG_EXPAND_SZ is read as stored, with no environment expansion.
  EXPECT_EQ(alpha->ReadString("Expand"), "%SystemRoot%\\x"); // as stored
  // A DWORD value is not a string, so ReadString throws instead of converting it.
  EXPECT_THROW(alpha->ReadString("Number"), ERegistryError);

  // An empty path, or a lone backslash, is refused, so the whole root is never deleted.
  EXPECT_THROW(DeleteKeyTree(TRegRoot::LocalMachine, ""), ERegistryError);
  EXPECT_THROW(DeleteKeyTree(TRegRoot::LocalMachine, "\\"), ERegistryError);
  // The tree is deleted together with its subkey Sub; a second delete returns false because
  // nothing is left.
  EXPECT_TRUE(DeleteKeyTree(TRegRoot::LocalMachine, "Software\\Alpha"));
  EXPECT_FALSE(TRegKey::Open(TRegRoot::LocalMachine, "Software\\Alpha\\Sub", TRegAccess::Read));
  EXPECT_FALSE(DeleteKeyTree(TRegRoot::LocalMachine, "Software\\Alpha"));
  // The parent key stays in place.
  EXPECT_TRUE(TRegKey::Open(TRegRoot::LocalMachine, "Software", TRegAccess::Read));
}

TEST(PlatformCom, OwnsInterfacesOfAnInProcessObject) {
  TComInit com;
  // The text argument names the object for the error message, as the failing call at the end
  // shows.
  TComPtr<IShellLinkW> link = CreateComObject<IShellLinkW>(CLSID_ShellLink, "a shell link");
  ASSERT_TRUE(link);
  TComPtr<IPersistFile> file = link.Query<IPersistFile>();
  EXPECT_TRUE(file);
  // A move leaves the source empty and hands ownership to the target.
  TComPtr<IPersistFile> moved = std::move(file);
  EXPECT_FALSE(file);
  EXPECT_TRUE(moved);
  // An unregistered class ID raises EComError.
  EXPECT_THROW(CreateComObject<IShellLinkW>(GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, "nothing"), EComError);
}

TEST(PlatformLibraries, LoadsFromTheSystemFolderOnly) {
  TSystemLibrary library("version.dll");
  EXPECT_NE(library.Procedure("GetFileVersionInfoSizeW"), nullptr);
  // A name that cannot be found raises EOSError.
  EXPECT_THROW(TSystemLibrary("eapack-no-such.dll"), EOSError);
}

} // namespace
} // namespace eapack
