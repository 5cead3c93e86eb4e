#include "core/ScopeGuard.h"
#include "core/Utf.h"
#include "install/Documents.h"
#include "install/RunReport.h"
#include "install/SysFolders.h"
#include "install/Uninstaller.h"
#include "package/PvClasses.h"
#include "package/SubStreams.h"
#include "package/UninstallData.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "texts/DefStrings.h"

namespace eapack {

namespace {

std::string LogLine(const TPvData &texts, std::int32_t id) { return Utf16ToUtf8(texts.GetText(id)); }

// The path with its extension (the part after the last dot of the name) replaced.
std::string ChangeExtension(const std::string &path, const std::string &extension) {
  const std::string name = ExtractFileName(path);
  const std::size_t dot = name.rfind('.');
  const std::size_t cut = dot == std::string::npos ? path.size() : path.size() - name.size() + dot;
  return path.substr(0, cut) + extension;
}

// The program part of the source (its first n bytes, n read at offset 136) followed by the
// uninstall data, written to the temporary file.
void WriteUninstallerFile(const TPvInstall &install, const std::vector<TInstalledItem> &items,
                          const std::vector<std::string> &roots, const std::string &temporaryPath) {
  TWinFile source(install.FileName, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  const std::int64_t stubLength = ReadStartOffset(source);
  if (stubLength < kStartOffsetPosition + 4 || stubLength > source.GetSize())
    throw Exception("The program part of " + Quoted(install.FileName) + " has no valid length");
  ClearReadOnly(temporaryPath);
  TWinFile target(temporaryPath, TFileAccess::ReadWrite, kShareRead, TFileCreation::CreateAlways);
  source.Seek(0, TSeekOrigin::Beginning);
  target.CopyFrom(source, stubLength);
  AppendUninstallData(install, items, roots, target);
}

} // namespace

bool RegisterUninstaller(const std::string &productName, const std::string &executablePath) {
  const auto keyPath = UninstallKeyPath(productName, AnsiLeadBytes());
  if (!keyPath)
    return false;
  TRegKey key = TRegKey::Create(TRegRoot::LocalMachine, *keyPath, TRegAccess::ReadWrite);
  key.WriteString("DisplayName", productName);
  key.WriteString("UninstallString", UninstallCommand(executablePath));
  key.WriteString("DisplayIcon", executablePath);
  // Package managers remove the product without a window through this one.
  key.WriteString("QuietUninstallString", UninstallCommand(executablePath) + " /S");
  return true;
}

void CreateUninstaller(const TPvInstall &install, TRunReport &report, std::vector<TInstalledItem> &items,
                       const std::vector<std::string> &roots, const std::string &executablePath,
                       const std::string &linkPath) {
  // The shortcut is recorded before the data are written, so that the uninstaller removes it too;
  // the uninstaller itself is removed by the self-removal batch.
  items.push_back({linkPath, kItemFile});
  report.Progress(LogLine(install, txtLogCreateUninstaller), 1);

  // A failure here leaves the uninstaller as it was and the run goes on: an older Uninstall.exe
  // that is running stays in place, with the temporary file beside it.
  try {
    ForceDirectories(ExtractFileDir(executablePath));
    const std::string temporaryPath = ChangeExtension(executablePath, ".tmp");
    {
      TScopeGuard removeTemporary([&] { RemoveFile(temporaryPath); }); // not half a program beside it
      WriteUninstallerFile(install, items, roots, temporaryPath);
      removeTemporary.Release();
    }
    if (FileExists(executablePath)) {
      ClearReadOnly(executablePath);
      RemoveFile(executablePath);
    }
    if (!RenameFile(temporaryPath, executablePath))
      throw Exception("Cannot rename " + Quoted(temporaryPath) + " to " + Quoted(executablePath));
  } catch (const Exception &e) {
    report.Diagnose("The uninstaller " + Quoted(executablePath) + " was not written: " + e.what());
  }

  report.Progress(LogLine(install, txtLogRegisterUninstaller), 1);
  RegisterUninstaller(install.ProductName, executablePath);

  WriteShortcut(linkPath, executablePath);
}

} // namespace eapack
