// TWinFile as a stream (its calls on the handle are the core file stream's) and the folder listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "native/FileStreamChecks.h"
#include "platform/Files.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"

namespace eapack {
namespace {

using test::ReadText;
using test::TTempFolder;
using test::WriteText;

// The file is opened ReadWrite with CreateNew in a fresh temporary folder, so it starts empty and
// both reads and writes are allowed; the lambda lets the shared stream checks close this handle
// when they need to.
TEST(PlatformFiles, WinFileReadsWritesSeeksAndMeasures) {
  TTempFolder temp;
  const std::string path = temp / "data.bin";
  TWinFile file(path, TFileAccess::ReadWrite, kShareRead, TFileCreation::CreateNew);
  test::CheckFileStream(file, path, [&] { file.Close(); });
}

TEST(PlatformFiles, WinFileFailuresNameTheFileAndKeepTheSystemsCode) {
  TTempFolder temp;
  const std::string path = temp / "data.bin";
  WriteText(path, "abc");
  // All three handles share everything, so they can be open on the same file at once; each one is
  // then given a call its access or state does not allow.
  TWinFile reader(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  TWinFile writer(path, TFileAccess::Write, kShareAll, TFileCreation::OpenExisting);
  // A handle that has been closed is used to make GetSize fail.
  TWinFile closed(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  closed.Close();
  char buffer[4];
  const struct {
    const char *what;
    std::function<void()> action;
    // Each message must begin with the operation and the quoted path, ending in ". ", and the
    // system's own text follows it.
    std::string start;
  } cases[] = {
      {"write", [&] { reader.Write("x", 1); }, "Cannot write file \"" + path + "\". "},
      {"read", [&] { writer.Read(buffer, 1); }, "Cannot read file \"" + path + "\". "},
      {"seek", [&] { reader.Seek(-1, TSeekOrigin::Beginning); }, "Cannot seek in file \"" + path + "\". "},
      {"size", [&] { closed.GetSize(); }, "Cannot get the size of file \"" + path + "\". "},
  };
  // Each action must raise EFileError; if it returns normally, the case fails under its name.
  for (const auto &c : cases) {
    try {
      c.action();
      ADD_FAILURE() << "no error: " << c.what;
    } catch (const EFileError &e) {
      const std::string message = e.what();
      EXPECT_EQ(message.substr(0, c.start.size()), c.start) << c.what;
      EXPECT_GT(message.size(), c.start.size() + 2) << message; // the system's reason follows
      // The system's error code must be kept in the exception, not only its text.
      EXPECT_NE(e.Code(), 0u) << c.what;
    }
  }
  // The failed seek to -1 did not move the reader, and the refused write left the contents
  // unchanged.
  EXPECT_EQ(reader.Seek(0, TSeekOrigin::Current), 0);
  EXPECT_EQ(ReadText(path), "abc");
}

TEST(PlatformFiles, ListSubfoldersPassesOverWhatItIsTold) {
  TTempFolder temp;
  const std::wstring root = Utf8ToWide(temp.Path());
  // A name with a dot, one beyond most ANSI code pages, and folders hidden and system.
  for (const wchar_t *name : {L"Alpha", L"Beta.d", L"Hidden", L"System", L"\u0416\u4E2D", L"Alpha\\Inner"})
    ASSERT_TRUE(CreateDirectoryW((root + L"\\" + name).c_str(), nullptr)) << WideToUtf8(name);
  // The hidden and system attributes are set after the folders are made, so they can be passed
  // over by mask.
  SetFileAttributesW((root + L"\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((root + L"\\System").c_str(), FILE_ATTRIBUTE_SYSTEM);
  // A plain file in the same folder must never be listed.
  WriteText(temp / "file.txt", "not a folder");

  const auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end()); // the file system's order is its own
    return names;
  };
  using Names = std::vector<std::string>;
  // With no mask, hidden and system folders are listed too, and only the direct children appear:
  // Alpha\Inner is not listed at the top.
  EXPECT_EQ(sorted(ListSubfolders(temp.Path())),
            (Names{"Alpha", "Beta.d", "Hidden", "System", "\u0416\u4E2D"}));
  // Each mask bit removes the folders that carry that attribute.
  EXPECT_EQ(sorted(ListSubfolders(temp.Path(), kAttributeHidden)),
            (Names{"Alpha", "Beta.d", "System", "\u0416\u4E2D"}));
  EXPECT_EQ(sorted(ListSubfolders(temp.Path(), kAttributeHidden | kAttributeSystem)),
            (Names{"Alpha", "Beta.d", "\u0416\u4E2D"}));
  // Alpha has a single child, so no sorting is needed.
  EXPECT_EQ(ListSubfolders(temp / "Alpha"), Names{"Inner"});
  // A missing path, or a path that names a file, gives an empty list instead of an error.
  EXPECT_TRUE(ListSubfolders(temp / "missing").empty());
  EXPECT_TRUE(ListSubfolders(temp / "file.txt").empty());
}

} // namespace
} // namespace eapack
