// The installer program of the Windows build, packed by eapack and started for real: it must still
// be a program that Windows loads after its headers were moved, it must find its own package, and a
// package that opens but cannot be read ends it with the reader's message. Windows' own functions
// read the vendor's version information and icon that eapack wrote into it.
#include <gtest/gtest.h>

#include <filesystem>

#include "Build.h"
#include "native/EapackFixture.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "ui/UiResources.h"
#include "windows/TestWindows.h"
#include "wizard/WizardIds.h"

#include <shellapi.h>

namespace eapack::test {
namespace {

struct TStubRun {
  bool Wizard = false; // the wizard's window came up, else a message box
  std::wstring Text;   // the wizard's caption, or the message box's text
  DWORD ExitCode = 0xFFFFFFFF;
};

// Starts the program, reads its first window, closes it and waits for the program to end.
TStubRun RunStub(const std::string &path) {
  TStubRun run;
  std::wstring commandLine = L"\"" + Utf8ToWide(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    ADD_FAILURE() << "cannot start " << path << ": " << SystemErrorMessage(GetLastError());
    return run;
  }
  const TKernelHandle process(info.hProcess);
  const TKernelHandle thread(info.hThread);
  // The first window: the wizard's, or a message box.
  HWND window = nullptr;
  for (int i = 0; i < 300 && !window; ++i) {
    window = VisibleWindowOf(info.dwProcessId, {L"#32770", kWizardWindowClass});
    if (!window)
      Sleep(100);
  }
  if (window) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    run.Wizard = std::wstring_view(className) == kWizardWindowClass;
    wchar_t text[512] = {};
    if (run.Wizard)
      GetWindowTextW(window, text, 512);
    else
      GetDlgItemTextW(window, 0xFFFF, text, 512); // the message box's text control
    run.Text = text;
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else {
    ADD_FAILURE() << "no window appeared";
    TerminateProcess(process.Raw(), 99);
  }
  WaitForSingleObject(process.Raw(), 30000);
  GetExitCodeProcess(process.Raw(), &run.ExitCode);
  return run;
}

std::wstring VersionString(const std::vector<std::uint8_t> &info, const std::wstring &key) {
  void *value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + key;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
    return L"(none)";
  return std::wstring(static_cast<const wchar_t *>(value), length - 1);
}

void ExpectVendorsIdentity(const std::string &installer, const Bytes &ico) {
  const std::wstring path = Utf8ToWide(installer);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_NE(size, 0u) << SystemErrorMessage(GetLastError());
  std::vector<std::uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedLength));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 37u << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
  EXPECT_EQ(VersionString(info, L"ProductName"), L"Sample EA");
  EXPECT_EQ(VersionString(info, L"CompanyName"), L"Example Trading Tools");
  EXPECT_EQ(VersionString(info, L"FileDescription"), L"Sample EA Setup");
  EXPECT_EQ(VersionString(info, L"LegalCopyright"), L"\u00A9 2024 Example Trading Tools");
  EXPECT_EQ(VersionString(info, L"FileVersion"), L"1.2.37");

  // The icon group the window class and Explorer use names the .ico's images.
  HMODULE module =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << SystemErrorMessage(GetLastError());
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(EAPACK_IDI_APP), MAKEINTRESOURCEW(14));
  ASSERT_NE(group, nullptr);
  auto *groupBytes = static_cast<BYTE *>(LockResource(LoadResource(module, group)));
  const int id = LookupIconIdFromDirectoryEx(groupBytes, TRUE, 32, 32, LR_DEFAULTCOLOR);
  HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
  ASSERT_NE(image, nullptr);
  const auto *imageBytes = static_cast<const std::uint8_t *>(LockResource(LoadResource(module, image)));
  // The .ico's second image: the 32x32 one.
  const Bytes expected(ico.begin() + Get32(ico, 6 + 16 + 12),
                       ico.begin() + Get32(ico, 6 + 16 + 12) + Get32(ico, 6 + 16 + 8));
  EXPECT_EQ(Bytes(imageBytes, imageBytes + SizeofResource(module, image)), expected);
  FreeLibrary(module);

  HICON large = nullptr;
  HICON small = nullptr;
  EXPECT_EQ(ExtractIconExW(path.c_str(), 0, &large, &small, 1), 2u);
  ASSERT_NE(large, nullptr);
  ICONINFO iconInfo{};
  ASSERT_TRUE(GetIconInfo(large, &iconInfo));
  BITMAP bitmap{};
  GetObjectW(iconInfo.hbmColor, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 32);
  DeleteObject(iconInfo.hbmColor);
  DeleteObject(iconInfo.hbmMask);
  DestroyIcon(large);
  if (small)
    DestroyIcon(small);
}

TEST(EapackStub, RunsAfterPackingAndShowsItsProduct) {
  TScratch dir;
  // The sample with the vendor's copyright and icon.
  const std::filesystem::path sample = dir.Path() / "sample";
  std::filesystem::copy(SampleFolder(), sample, std::filesystem::copy_options::recursive);
  std::string manifest = ReadFile(sample / "eapack.toml");
  manifest.replace(manifest.find("[product]\n"), 10,
                   "[product]\ncopyright = \"\\u00A9 2024 Example Trading Tools\"\n");
  manifest.replace(manifest.find("[wizard]\n"), 9, "[wizard]\nicon = \"vendor.ico\"\n");
  WriteFile(sample / "eapack.toml", manifest);
  const Bytes ico = MakeIcoFile();
  WriteFile(sample / "vendor.ico", ico);

  const std::string installer = dir / "SampleEA-setup.exe";
  TBuildPlan plan = PrepareBuild({(sample / "eapack.toml").string(), installer, EAPACK_STUB_EXE, {}, {}, {}});
  WriteBuild(plan);
  ExpectVendorsIdentity(installer, ico);
  TStubRun run = RunStub(installer);
  EXPECT_TRUE(run.Wizard);
  EXPECT_EQ(run.Text, L"Sample EA - Setup"); // the sample translates "Install"
  EXPECT_EQ(run.ExitCode, 0u);

  // A banner that does not decode: the program shows the reader's message and ends, no wizard.
  std::string bytes = ReadFile(installer);
  const std::size_t banner = bytes.find("\xFF\xD8\xFF", plan.Stub.size());
  ASSERT_NE(banner, std::string::npos);
  for (std::size_t i = banner; i < banner + 64; ++i)
    bytes[i] = 0;
  WriteFile(dir.Path() / "damaged.exe", bytes);
  run = RunStub(dir / "damaged.exe");
  EXPECT_FALSE(run.Wizard);
  EXPECT_NE(run.Text.find(L"The banner picture at offset "), std::wstring::npos) << WideToUtf8(run.Text);
  EXPECT_EQ(run.ExitCode, 1u);
}

} // namespace
} // namespace eapack::test
