// The installer program of the Windows build, packed by eapack and started for real: it must still
// be a program that Windows loads after its headers were moved, it must find its own package, and a
// package that opens but cannot be read ends it with the reader's message.
#include <gtest/gtest.h>

#include "Build.h"
#include "native/EapackFixture.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestWindows.h"
#include "wizard/WizardIds.h"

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
  std::wstring commandLine = L"\"" + AnsiToWide(path) + L"\"";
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

TEST(EapackStub, RunsAfterPackingAndShowsItsProduct) {
  TScratch dir;
  const std::string installer = dir / "SampleEA-setup.exe";
  const TBuildPlan plan = PrepareBuild({SampleFolder() + "/eapack.toml", installer, EAPACK_STUB_EXE, {}});
  WriteBuild(plan);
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
