#pragma once
// Fixtures of the Windows tests: a temporary folder per test and the registry roots pointed at a
// temporary key per test, so that nothing touches the prefix's real folders and settings.
#include <atomic>
#include <string>

#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack::test {

// Deletes a folder tree (files made read-only included).
inline void DeleteTree(const std::wstring &path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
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
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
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
  std::string Path() const { return WideToAnsi(Path_); }
  std::string operator/(const std::string &name) const { return Path() + "\\" + name; }

private:
  std::wstring Path_;
};

// Points HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process at two fresh keys for the
// fixture's lifetime; the keys are deleted at the end.
class TRegistryOverride {
public:
  TRegistryOverride() {
    static std::atomic<int> counter{0};
    Base_ = L"Software\\eapack-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    RegCreateKeyExW(HKEY_CURRENT_USER, (Base_ + L"\\HKCU").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &User_, nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, (Base_ + L"\\HKLM").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &Machine_, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, User_);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, Machine_);
  }
  TRegistryOverride(const TRegistryOverride &) = delete;
  TRegistryOverride &operator=(const TRegistryOverride &) = delete;
  ~TRegistryOverride() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(User_);
    RegCloseKey(Machine_);
    RegDeleteTreeW(HKEY_CURRENT_USER, Base_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, Base_.c_str());
  }

  // Writes a string value below the overridden root (path relative to it).
  static void SetString(HKEY root, const std::wstring &path, const std::wstring &name,
                        const std::wstring &value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

private:
  std::wstring Base_;
  HKEY User_ = nullptr;
  HKEY Machine_ = nullptr;
};

} // namespace eapack::test
