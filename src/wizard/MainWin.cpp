// The installer program: without arguments the wizard's one window, from start to end; with /S a
// run without a window. Built only as the program eapack-stub (EAPACK_STUB_MAIN), which every
// installer and uninstaller carries.
#ifdef EAPACK_STUB_MAIN

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "core/Utf.h"
#include "package/PvClasses.h"
#include "platform/Com.h"
#include "platform/Libraries.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "ui/Dialogs.h"
#include "ui/Gdi.h"
#include "ui/Theme.h"
#include "wizard/CommandLine.h"
#include "wizard/FormInstallerWin.h"
#include "wizard/RunLogWin.h"
#include "wizard/SilentRunWin.h"
#include "wizard/StartupWin.h"
#include "wizard/WizardTexts.h"

#include <commctrl.h>
#include <shellapi.h>

namespace {

std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> arguments;
  int count = 0;
  wchar_t **list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list)
    return arguments;
  for (int i = 1; i < count; ++i)
    arguments.emplace_back(list[i], list[i] + wcslen(list[i]));
  LocalFree(list);
  return arguments;
}

bool AsksForSilence(const std::vector<std::u16string> &arguments) {
  for (const std::u16string &argument : arguments)
    if (argument == u"/S" || argument == u"/s")
      return true;
  return false;
}

// To the console of whoever started the program, when there is one; else a message box unless the
// run was to be without a window.
void ReportUsage(const std::string &problem, bool silent) {
  const std::wstring text =
      eapack::Utf8ToWide(problem) + L"\r\n\r\n" + eapack::Wide(eapack::UsageText()) + L"\r\n";
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error && error != INVALID_HANDLE_VALUE &&
        WriteConsoleW(error, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr))
      return;
  }
  if (!silent)
    eapack::ShowError(nullptr, text);
}

// Reads the command line, loads the program's own data, and hands over to the wizard or the run
// without a window.
int Run() {
  using namespace eapack;
  const std::vector<std::u16string> arguments = Arguments();
  TCommandLine line;
  std::vector<std::string> terminals;
  std::unique_ptr<TRunLog> log;
  try {
    line = ParseCommandLine(arguments);
    terminals = GivenTerminalFolders(line);
    if (line.LogFile)
      log = std::make_unique<TRunLog>(Utf16ToUtf8(*line.LogFile));
  } catch (const std::exception &e) {
    ReportUsage(ExceptionUtf8(e), AsksForSilence(arguments));
    return kExitUsage;
  }
  TStartup startup(ProgramFilePath());
  const std::optional<TStartProblem> problem = startup.Load(line.Language);
  if (log)
    log->Line(startup.LogHeader());
  if (problem) {
    if (log)
      log->Line(LogOutcome(kExitCannotLoad, problem->Detail));
    if (!line.Silent)
      ShowError(nullptr, problem->Message);
    return kExitCannotLoad;
  }
  if (line.Silent)
    return RunSilent(startup, terminals, log.get());
  ChooseInterfaceFace(InterfaceSample(startup));
  const TWizardTheme theme = startup.Data().Theme;
  ChooseTheme(theme == kThemeDark || (theme == kThemeSystem && SystemAppsAreDark()));
  TFormInstaller form(startup, log.get(), terminals);
  form.Run();
  return form.ExitCode();
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything else: no DLL is ever taken from the folder the installer was started from.
  eapack::RestrictDllSearchToSystem();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  eapack::TComInit com;
  try {
    return Run();
  } catch (const std::exception &e) {
    eapack::ShowError(nullptr, eapack::ExceptionText(e));
    return eapack::kExitFailed;
  }
}

#endif
