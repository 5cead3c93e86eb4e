// The stand-in stub of the Windows build, packed by eapack and started for real: it must still be
// a program that Windows loads after its headers were moved, and it must find its own package.
#ifdef EAPACK_STUB_EXE

#include <gtest/gtest.h>

#include "Build.h"
#include "EapackFixture.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack::test {
namespace {

struct TFound {
  DWORD ProcessId;
  HWND Window;
};

BOOL CALLBACK FindDialogOf(HWND window, LPARAM param) {
  auto *found = reinterpret_cast<TFound *>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (processId == found->ProcessId && std::wstring(className) == L"#32770") {
    found->Window = window;
    return FALSE;
  }
  return TRUE;
}

struct TStubRun {
  std::wstring Text; // the message box's text
  DWORD ExitCode = 0xFFFFFFFF;
};

// Starts the program, reads its message box, closes it and waits for the program to end.
TStubRun RunStub(const std::string &path) {
  TStubRun run;
  std::wstring commandLine = L"\"" + AnsiToWide(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "cannot start " << path << ": " << SystemErrorMessage(GetLastError());
    return run;
  }
  TFound found{process.dwProcessId, nullptr};
  for (int i = 0; i < 300 && !found.Window; ++i) {
    EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
    if (!found.Window)
      Sleep(100);
  }
  if (found.Window) {
    wchar_t text[512] = {};
    GetDlgItemTextW(found.Window, 0xFFFF, text, 512); // the message box's text control
    run.Text = text;
    PostMessageW(found.Window, WM_CLOSE, 0, 0);
  } else {
    ADD_FAILURE() << "no message box appeared";
    TerminateProcess(process.hProcess, 99);
  }
  WaitForSingleObject(process.hProcess, 30000);
  GetExitCodeProcess(process.hProcess, &run.ExitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

TEST(EapackStub, RunsAfterPackingAndShowsItsProduct) {
  TScratch dir;
  const std::string installer = dir / "SampleEA-setup.exe";
  const TBuildPlan plan = PrepareBuild({SampleFolder() + "/eapack.toml", installer, EAPACK_STUB_EXE, {}});
  WriteBuild(plan);
  TStubRun run = RunStub(installer);
  EXPECT_EQ(run.Text, L"Sample EA v1.2");
  EXPECT_EQ(run.ExitCode, 0u);

  // A banner that does not decode: the stub reports the failure instead of showing the product.
  std::string bytes = ReadFile(installer);
  const std::size_t banner = bytes.find("\xFF\xD8\xFF", plan.Stub.size());
  ASSERT_NE(banner, std::string::npos);
  for (std::size_t i = banner; i < banner + 64; ++i)
    bytes[i] = 0;
  WriteFile(dir.Path() / "damaged.exe", bytes);
  run = RunStub(dir / "damaged.exe");
  EXPECT_EQ(run.Text.rfind(L"The installer cannot be loaded: ", 0), 0u) << WideToUtf8(run.Text);
  EXPECT_EQ(run.ExitCode, 1u);
}

} // namespace
} // namespace eapack::test

#endif
