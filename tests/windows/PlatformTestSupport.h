#pragma once
// Fixtures of the Windows tests: the registry roots pointed at a temporary key per test, and (from
// TestFiles.h) a temporary folder per test, so that nothing touches the prefix's real folders and
// settings.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "core/ScopeGuard.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"

namespace eapack::test {

// Points HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process at two fresh keys for the
// fixture's lifetime; the keys are deleted at the end. Every call is checked, and the redirection
// is seen to take before the test goes on: otherwise the constructor throws, which fails the test
// before it can write the prefix's real keys.
class TRegistryOverride {
public:
  TRegistryOverride() {
    static std::atomic<int> counter{0};
    Base_ = L"Software\\eapack-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    // Half a redirection is not left behind for the tests that follow.
    TScopeGuard undo([this] { Restore(false); });
    // Both keys are made before either root is redirected, below the real HKEY_CURRENT_USER.
    CreateKey(Base_ + L"\\HKCU", User_);
    CreateKey(Base_ + L"\\HKLM", Machine_);
    Redirect(HKEY_CURRENT_USER, User_, "HKEY_CURRENT_USER");
    Redirect(HKEY_LOCAL_MACHINE, Machine_, "HKEY_LOCAL_MACHINE");
    undo.Release();
  }
  TRegistryOverride(const TRegistryOverride &) = delete;
  TRegistryOverride &operator=(const TRegistryOverride &) = delete;
  ~TRegistryOverride() { Restore(true); }

  // Writes a string value below the overridden root (path relative to it).
  static void SetString(HKEY root, const std::wstring &path, const std::wstring &name,
                        const std::wstring &value, DWORD type = REG_SZ) {
    TRegKeyHandle key;
    Check(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                          key.Receive(), nullptr),
          "create the test key " + WideToUtf8(path));
    Check(RegSetValueExW(key.Raw(), name.c_str(), 0, type, reinterpret_cast<const BYTE *>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
          "write the test value " + WideToUtf8(name));
  }

private:
  static void Check(LSTATUS status, const std::string &what) {
    if (status != ERROR_SUCCESS)
      throw std::runtime_error("Registry override: cannot " + what + " (" +
                               SystemErrorMessage(static_cast<unsigned long>(status)) + ")");
  }

  static void CreateKey(const std::wstring &path, TRegKeyHandle &key) {
    Check(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          key.Receive(), nullptr),
          "create the key " + WideToUtf8(path));
  }

  // Redirects the root and proves it: a value set in the key must be seen through the root.
  static void Redirect(HKEY root, const TRegKeyHandle &key, const std::string &rootName) {
    Check(RegOverridePredefKey(root, key.Raw()), "redirect " + rootName);
    const wchar_t *const mark = L"eapack-redirected";
    const DWORD one = 1;
    Check(RegSetValueExW(key.Raw(), mark, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof one),
          "mark the key of " + rootName);
    Check(RegQueryValueExW(root, mark, nullptr, nullptr, nullptr, nullptr),
          "see the redirection of " + rootName + " take");
    Check(RegDeleteValueW(key.Raw(), mark), "remove the mark of " + rootName);
  }

  // Puts the roots back and deletes the keys; `report`: a call that fails fails the test.
  void Restore(bool report) {
    const auto check = [report](LSTATUS status, const char *what) {
      if (report) {
        EXPECT_EQ(status, ERROR_SUCCESS) << "Registry override: cannot " << what;
      }
    };
    check(RegOverridePredefKey(HKEY_CURRENT_USER, nullptr), "restore HKEY_CURRENT_USER");
    check(RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr), "restore HKEY_LOCAL_MACHINE");
    User_.Reset();
    Machine_.Reset();
    check(RegDeleteTreeW(HKEY_CURRENT_USER, Base_.c_str()), "delete the test keys");
  }

  std::wstring Base_;
  TRegKeyHandle User_;
  TRegKeyHandle Machine_;
};

} // namespace eapack::test
