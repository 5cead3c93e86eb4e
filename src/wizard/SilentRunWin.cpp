/*
 * Runs the installer or uninstaller without a window for /S, and turns the /TERMINAL values into
 * checked folder paths beforehand. RunSilent wires a report to the log alone and does not start
 * while a terminal runs. For an install it runs the set-up programs, then the run, then the end
 * programs, and the end programs also run when the run throws. Every exit goes through end, which
 * writes one outcome line to the log.
 */
#include "wizard/SilentRunWin.h"

#include "core/Utf.h"
#include "install/RunReport.h"
#include "package/PvClasses.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "wizard/RunLogWin.h"
#include "wizard/StartupWin.h"
#include "wizard/TerminalsWin.h"

namespace eapack {

std::vector<std::string> GivenTerminalFolders(const TCommandLine &line) {
  std::vector<std::string> folders;
  for (const std::u16string &given : line.Terminals) {
    std::wstring wide(given.begin(), given.end());
    // Trailing slashes are dropped, but never below three characters, so "C:\" keeps its slash
    // while "D:\MT4\\" becomes "D:\MT4".
    while (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/'))
      wide.pop_back();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A path that does not exist, or that names a file, is a usage error.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw EUsageError("The terminal folder \"" + Utf16ToUtf8(given) +
                        "\" given with /TERMINAL does not exist");
    folders.push_back(WideToUtf8(wide));
  }
  return folders;
}

TExitCode RunSilent(TStartup &startup, const std::vector<std::string> &terminals, TRunLog *log) {
  TRunReport report;
  WireReport(report, log);
  // end both logs the outcome and returns the code, so each way out is a single return.
  const auto end = [log](TExitCode code, const std::string &detail = {}) {
    if (log)
      log->Line(LogOutcome(code, detail));
    return code;
  };
  if (TerminalRunning())
    return end(kExitTerminalRunning);
  TExitCode code = kExitDone;
  try {
    if (startup.Uninstalling()) {
      // RemoveUninstaller runs only after Execute has returned.
      code = startup.Execute(report, {});
      startup.RemoveUninstaller();
    } else {
      startup.RunProgramsAt(report, kRunAtSetUp);
      try {
        // The given folders go through ChooseTerminalFolders, as they do in the wizard's
        // ScanTerminals.
        code = startup.Execute(report, ChooseTerminalFolders(terminals).Folders);
      } catch (...) {
        startup.RunProgramsAt(report, kRunAtDestroy); // the wizard's end comes however the run ends
        throw;
      }
      startup.RunProgramsAt(report, kRunAtDestroy);
    }
  } catch (const std::exception &e) {
    // Any std::exception, whether from the programs, the run or the removal, ends as kExitFailed
    // with its text in the log.
    return end(kExitFailed, ExceptionUtf8(e));
  }
  return end(code);
}

} // namespace eapack
