// The uninstall run: removes the recorded files and links, then the recorded folders when they are
// empty, then the product's entry in the list of installed programs.
#include "core/Utf.h"
#include "install/SysFolders.h"
#include "install/Uninstaller.h"
#include "package/UninstallData.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "texts/DefStrings.h"
#include "uninstall/UninstallRun.h"

namespace eapack {

namespace {

// A progress line: the text of the id with %1 filled by a path, as UTF-8.
std::string LogLine(const TPvData &texts, std::int32_t id, const std::string &path = {}) {
  return Utf16ToUtf8(texts.GetTextFmt(id, path));
}

} // namespace

void TUninstallRun::Execute() {
  const TPvUninstall &u = Uninstall_;
  TRunReport &report = Report_;
  report.ProgressPos = 0;
  report.Warnings = 0;
  report.ProgressMax = static_cast<std::int32_t>(u.FilesToRemove.size() + u.FoldersToRemove.size() + 1);

  // Data that name the folders the installation wrote below delete nothing outside them.
  auto outside = [&u](const std::string &path) { return u.HasIntegrity && !IsBelowAny(path, u.Roots); };
  for (const std::string &file : u.FilesToRemove) {
    report.Progress(LogLine(u, txtLogDelete, file), 1);
    if (outside(file)) {
      report.Diagnose("Not deleted, it lies outside the folders the installation wrote to: " + file);
      report.Warn(LogLine(u, txtLogDeleteFailed, file));
      continue;
    }
    // Missing, read-only or in use: the file stays and the run goes on.
    if (!RemoveFile(file))
      report.Warn(LogLine(u, txtLogDeleteFailed, file));
  }
  for (const std::string &folder : u.FoldersToRemove) {
    report.Progress(LogLine(u, txtLogRemoveFolder, folder), 1);
    if (outside(folder)) {
      report.Diagnose("Not removed, it lies outside the folders the installation wrote to: " + folder);
      continue;
    }
    RemoveFolder(folder); // only an empty folder goes; one with files of the user's stays
  }

  report.Progress(LogLine(u, txtLogUnregister), 1);
  // Without a usable product name the key would be the list of installed programs itself, or
  // another program's entry: nothing is deleted then.
  if (const auto key = UninstallKeyPath(u.ProductName)) {
    try {
      DeleteKeyTree(TRegRoot::LocalMachine, *key);
    } catch (const ERegistryError &e) {
      // Best effort, like the folders: the entry may have gone already or be out of reach.
      report.Diagnose(std::string("The entry in the list of installed programs was not removed: ") +
                      e.what());
    }
  }
  report.Progress(LogLine(u, txtLogUnDone), 1);
}

} // namespace eapack
