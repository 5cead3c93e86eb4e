#pragma once
// Files and folders of the Windows tests: a temporary folder per test, whole files read and
// written, folder listings. Paths are ANSI, as the platform layer takes them.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "native/TestUtil.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack::test {

// The names in a folder, "." and ".." left out.
inline std::vector<std::string> Entries(const std::string &folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  TFindHandle find(FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &found));
  if (find) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..")
        names.push_back(WideToUtf8(name));
    } while (FindNextFileW(find.Raw(), &found));
  }
  return names;
}

// Deletes a folder tree (files made read-only included).
inline void DeleteTree(const std::wstring &path) {
  WIN32_FIND_DATAW data;
  TFindHandle find(FindFirstFileW((path + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring child = path + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(child);
      } else {
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find.Raw(), &data));
  }
  find.Reset();
  RemoveDirectoryW(path.c_str());
}

// A new empty folder under the temporary folder, removed with everything in it at the end.
class TTempFolder {
public:
  TTempFolder() {
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    for (;;) {
      Path_ = std::wstring(temp) + L"eapack-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(counter++);
      if (CreateDirectoryW(Path_.c_str(), nullptr))
        break;
    }
  }
  TTempFolder(const TTempFolder &) = delete;
  TTempFolder &operator=(const TTempFolder &) = delete;
  ~TTempFolder() { DeleteTree(Path_); }

  // ANSI, without a trailing backslash.
  std::string Path() const { return WideToUtf8(Path_); }
  std::string operator/(const std::string &name) const { return Path() + "\\" + name; }

private:
  std::wstring Path_;
};

// The whole file; raises EFileError when it cannot be read.
inline std::string ReadText(const std::string &path) {
  TWinFile file(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  std::string text(static_cast<std::size_t>(file.GetSize()), '\0');
  file.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  return text;
}

inline Bytes ReadBytes(const std::string &path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

// Writes the file anew, making its folder first; with `modified`, gives it that time (all three
// times). Raises EFileError.
inline void WriteText(const std::string &path, std::string_view text, std::uint64_t modified = 0) {
  ForceDirectories(ExtractFileDir(path));
  {
    TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
    file.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }
  if (modified)
    SetFileTimes(path, modified, modified, modified);
}

inline void WriteBytes(const std::string &path, const Bytes &bytes) {
  WriteText(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// Waits up to `seconds` for the condition (a file to go, a folder to empty), checking it every
// tenth of a second.
template <class F> bool WaitFor(F condition, int seconds) {
  for (int i = 0; i < seconds * 10 && !condition(); ++i)
    Sleep(100);
  return condition();
}

} // namespace eapack::test
