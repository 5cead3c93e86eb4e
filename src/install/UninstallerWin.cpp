#include "core/ScopeGuard.h"
#include "core/Utf.h"
#include "install/Documents.h"
#include "install/RunReport.h"
#include "install/SysFolders.h"
#include "install/Uninstaller.h"
#include "package/PvClasses.h"
#include "package/SignedUninstaller.h"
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

// The program part of the source: its first n bytes, n read at offset 136.
std::vector<std::uint8_t> ReadProgramPart(TWinFile &source) {
  const std::int64_t length = ReadStartOffset(source);
  if (length < kStartOffsetPosition + 4 || length > source.GetSize())
    throw Exception("The program part of " + Quoted(source.FileName()) + " has no valid length");
  std::vector<std::uint8_t> part(static_cast<std::size_t>(length));
  source.Seek(0, TSeekOrigin::Beginning);
  source.ReadBuffer(part.data(), length);
  return part;
}

// A new file at `path` (a temporary one) with what `write` writes into it; removed again when
// writing fails, so that no half file is left beside the uninstaller.
template <class TWrite> void WriteNewFile(const std::string &path, TWrite write) {
  TScopeGuard remove([&] { RemoveFile(path); });
  {
    ClearReadOnly(path);
    TWinFile target(path, TFileAccess::ReadWrite, kShareRead, TFileCreation::CreateAlways);
    write(target);
  }
  remove.Release();
}

// Moves the temporary file over `path`.
void PutInPlace(const std::string &temporaryPath, const std::string &path) {
  if (FileExists(path)) {
    ClearReadOnly(path);
    RemoveFile(path);
  }
  if (!RenameFile(temporaryPath, path))
    throw Exception("Cannot rename " + Quoted(temporaryPath) + " to " + Quoted(path));
}

// The uninstaller with its data appended: one file.
void WriteUninstallerWithData(const TPvInstall &install, const std::vector<TInstalledItem> &items,
                              const std::vector<std::string> &roots, const std::string &executablePath) {
  const std::string temporaryPath = ChangeExtension(executablePath, ".tmp");
  WriteNewFile(temporaryPath, [&](TWinFile &target) {
    TWinFile source(install.FileName, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
    const std::vector<std::uint8_t> part = ReadProgramPart(source);
    target.WriteBuffer(part.data(), static_cast<std::int64_t>(part.size()));
    AppendUninstallData(install, items, roots, target);
  });
  PutInPlace(temporaryPath, executablePath);
  // A data file left by a signed uninstaller before would outlive this one.
  RemoveFile(UninstallDataPath(executablePath));
}

// The signed uninstaller, made of the program part and the package's patch, and its data in the
// data file beside it: data written into the program would break its signature.
void WriteSignedUninstaller(const TPvInstall &install, const std::vector<TInstalledItem> &items,
                            const std::vector<std::string> &roots, const std::string &executablePath) {
  std::vector<std::uint8_t> program;
  {
    TWinFile source(install.FileName, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
    program = ReadProgramPart(source);
  }
  NormalizeProgramPart(program);
  program = ApplyProgramPatch(program, install.UninstallerPatch);
  const std::string dataPath = UninstallDataPath(executablePath);
  const std::string temporaryProgram = ChangeExtension(executablePath, ".tmp");
  const std::string temporaryData = dataPath + ".tmp";
  WriteNewFile(temporaryProgram, [&](TWinFile &target) {
    target.WriteBuffer(program.data(), static_cast<std::int64_t>(program.size()));
  });
  TScopeGuard removeProgram([&] { RemoveFile(temporaryProgram); });
  WriteNewFile(temporaryData, [&](TWinFile &target) { WriteUninstallData(install, items, roots, target); });
  TScopeGuard removeData([&] { RemoveFile(temporaryData); });
  // The data first: a program that cannot be replaced (it is running) then reads the new data.
  PutInPlace(temporaryData, dataPath);
  removeData.Release();
  PutInPlace(temporaryProgram, executablePath);
  removeProgram.Release();
}

} // namespace

bool RegisterUninstaller(const std::string &productName, const std::string &executablePath,
                         const std::string &publisher) {
  const auto keyPath = UninstallKeyPath(productName);
  if (!keyPath)
    return false;
  TRegKey key = TRegKey::Create(TRegRoot::LocalMachine, *keyPath, TRegAccess::ReadWrite);
  key.WriteString("DisplayName", productName);
  key.WriteString("UninstallString", UninstallCommand(executablePath));
  key.WriteString("DisplayIcon", executablePath);
  // Package managers remove the product without a window through this one.
  key.WriteString("QuietUninstallString", UninstallCommand(executablePath) + " /S");
  if (!publisher.empty())
    key.WriteString("Publisher", publisher);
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
    if (install.UninstallerPatch.empty())
      WriteUninstallerWithData(install, items, roots, executablePath);
    else
      WriteSignedUninstaller(install, items, roots, executablePath);
  } catch (const Exception &e) {
    report.Diagnose("The uninstaller " + Quoted(executablePath) + " was not written: " + e.what());
  }

  report.Progress(LogLine(install, txtLogRegisterUninstaller), 1);
  RegisterUninstaller(install.ProductName, executablePath, install.Publisher);

  WriteShortcut(linkPath, executablePath);
}

} // namespace eapack
