#include "wizard/SilentRunWin.h"

#include <memory>

#include "core/Utf.h"
#include "install/InstallRun.h"
#include "install/RunReport.h"
#include "install/SysFolders.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/UninstallRun.h"
#include "wizard/RunLogWin.h"
#include "wizard/StartupWin.h"
#include "wizard/TerminalsWin.h"

namespace eapack {

namespace {

std::string Utf8OfAnsi(const std::string &ansi) { return WideToUtf8(AnsiToWide(ansi)); }

// Loads from the executable, or from a copy when the file itself cannot be opened.
std::unique_ptr<TWinFile> Load(TPvData &data, const std::string &executablePath) {
  try {
    data.LoadFromFile(executablePath);
    return nullptr;
  } catch (const EFOpenError &) {
  }
  return LoadFromTemporaryCopy(data, executablePath, GetSysFolder(sfTemp, true));
}

std::vector<std::string> ScannedTerminalFolders() {
  const std::string root = GetSysFolder(sfProgramFiles, false);
  std::vector<std::string> folders = DiscoverTerminalFolders(root);
  if (folders.empty())
    folders.push_back(root + "\\MetaTrader 4");
  return folders;
}

} // namespace

std::vector<std::string> GivenTerminalFolders(const TCommandLine &line) {
  std::vector<std::string> folders;
  for (const std::u16string &given : line.Terminals) {
    std::string folder = WideToAnsi(std::wstring(given.begin(), given.end()));
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
      folder.pop_back();
    if (!DirectoryExists(folder))
      throw EUsageError("The terminal folder \"" + Utf16ToUtf8(given) +
                        "\" given with /TERMINAL does not exist");
    folders.push_back(folder);
  }
  return folders;
}

TExitCode RunSilent(const std::vector<std::string> &terminals, const std::string &executablePath,
                    bool uninstallMode, TRunLog *log) {
  auto write = [log](const std::string &text) {
    if (log)
      log->Line(text);
  };
  auto end = [&](TExitCode code, const std::string &detail = {}) {
    write(LogOutcome(code, detail));
    return code;
  };

  std::unique_ptr<TPvData> data;
  TPvInstall *installer = nullptr;
  TPvUninstall *uninstaller = nullptr;
  if (uninstallMode)
    data.reset(uninstaller = new TPvUninstall);
  else
    data.reset(installer = new TPvInstall);
  std::unique_ptr<TWinFile> copy;
  try {
    copy = Load(*data, executablePath);
  } catch (const std::exception &e) {
    write(LogHeader("", data->VersionMajor, data->VersionMinor, uninstallMode));
    return end(kExitCannotLoad, Utf8OfAnsi(e.what()));
  }
  write(LogHeader(Utf8OfAnsi(data->ProductName), data->VersionMajor, data->VersionMinor, uninstallMode));
  if (installer) {
    if (const std::string damage = DamageOf(*installer); !damage.empty())
      return end(kExitCannotLoad, "the installer is damaged: " + Utf8OfAnsi(damage));
  } else if (!uninstaller->HasIntegrity || !uninstaller->Intact) {
    return end(kExitCannotLoad, "the uninstall data are damaged");
  }
  if (TerminalRunning())
    return end(kExitTerminalRunning);

  TRunReport report;
  report.OnProgress = [&](const std::string &message, std::int32_t) { write(message); };
  report.OnDiagnostic = [&](const std::string &message) { write("Note: " + Utf8OfAnsi(message)); };
  try {
    if (uninstaller) {
      TUninstallRun(*uninstaller, report).Execute();
      ScheduleSelfDelete(executablePath, true);
    } else {
      RunProgramsAt(*installer, report, kRunAtSetUp);
      std::vector<std::string> folders = terminals.empty() ? ScannedTerminalFolders() : terminals;
      try {
        TInstallRun(*installer, report, std::move(folders)).Execute();
      } catch (...) {
        RunProgramsAt(*installer, report, kRunAtDestroy); // the wizard's end comes however the run ends
        throw;
      }
      RunProgramsAt(*installer, report, kRunAtDestroy);
    }
  } catch (const std::exception &e) {
    return end(kExitFailed, Utf8OfAnsi(e.what()));
  }
  return end(report.Warnings > 0 ? kExitWarnings : kExitDone);
}

} // namespace eapack
