#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/ScopeGuard.h"
#include "core/Utf.h"
#include "install/BackgroundMover.h"
#include "install/DataFolders.h"
#include "install/Documents.h"
#include "install/InstallRun.h"
#include "install/SettingsOverride.h"
#include "install/SysFolders.h"
#include "install/Uninstaller.h"
#include "package/Cipher.h"
#include "package/SubStreams.h"
#include "package/UninstallData.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "texts/DefStrings.h"

namespace eapack {

namespace {

std::string LogLine(const TPvData &texts, std::int32_t id, const std::string &arg = {}) {
  return Utf16ToUtf8(texts.GetTextFmt(id, arg));
}

std::string LogLine2(const TPvData &texts, std::int32_t id, const std::string &a1, const std::string &a2) {
  return Utf16ToUtf8(texts.GetTextFmt2(id, a1, a2));
}

// Deciphers the contents of one entry (the window at `offset` of `size` bytes) into the target.
void DecipherEntry(TStream &package, std::int32_t offset, std::int32_t size, TStream &target,
                   const TCipherKey &key) {
  // Contents that are missing or lie before the start of the file are a damaged package, not a
  // seek error of the file.
  if (offset < 0 || static_cast<std::int64_t>(offset) + size - 1 < 0)
    throw ECipherException("Invalid file format");
  TSubStream window(package, false, offset, static_cast<std::int64_t>(offset) + size - 1);
  window.Seek(0, TSeekOrigin::Beginning);
  DecipherContents(window, target, key);
}

// The folder a target's leading placeholder stands for (the terminal, its data folder, {app}, ...),
// or the target's own folder when it has none: what the uninstaller may remove below.
std::string TargetRoot(const std::string &target, const std::string &path, const TPlaceholders &table) {
  const std::size_t close = target.find('}');
  if (!target.empty() && target[0] == '{' && close != std::string::npos) {
    if (const std::optional<std::string> value = table.Value(target.substr(0, close + 1));
        value && !value->empty())
      return *value;
  }
  return ExtractFileDir(path);
}

// What a file being installed is written as until it is whole.
const char *const kPartialSuffix = ".eapack-partial";

// The file a target is written as until it is whole, created new; one of that name is ours, left by
// a run that was killed, and goes first. Its folder was made for an earlier file of the run and is
// made again if it has gone since.
std::unique_ptr<TWinFile> CreatePartialFile(const std::string &path) {
  try {
    return std::make_unique<TWinFile>(path, TFileAccess::WriteRenamable, kShareRead,
                                      TFileCreation::CreateNew);
  } catch (const EFileError &e) {
    if (e.Code() == ERROR_PATH_NOT_FOUND)
      ForceDirectories(ExtractFileDir(path));
    else if (e.Code() == ERROR_FILE_EXISTS || e.Code() == ERROR_ALREADY_EXISTS)
      RemoveFile(path);
    else
      throw;
  }
  return std::make_unique<TWinFile>(path, TFileAccess::WriteRenamable, kShareRead, TFileCreation::CreateNew);
}

// Writes what it is given to two streams.
class TTeeStream : public TStream {
public:
  TTeeStream(TStream &first, TStream &second) : First_(first), Second_(second) {}
  std::int64_t Read(void *, std::int64_t) override { return 0; }
  std::int64_t Write(const void *buffer, std::int64_t count) override {
    First_.WriteBuffer(buffer, count);
    Second_.WriteBuffer(buffer, count);
    return count;
  }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }

private:
  TStream &First_;
  TStream &Second_;
};

// Compares what is written to it with the bytes of a file, from the file's position on.
class TCompareStream : public TStream {
public:
  explicit TCompareStream(TStream &file) : File_(file) {}
  std::int64_t Read(void *, std::int64_t) override { return 0; }
  std::int64_t Write(const void *buffer, std::int64_t count) override {
    if (Same_) {
      Buffer_.resize(static_cast<std::size_t>(count));
      Same_ = File_.Read(Buffer_.data(), count) == count &&
              std::memcmp(Buffer_.data(), buffer, Buffer_.size()) == 0;
    }
    return count;
  }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
  // True when every byte written matched and the file has no more.
  bool Same() {
    std::uint8_t extra;
    return Same_ && File_.Read(&extra, 1) == 0;
  }

private:
  TStream &File_;
  std::vector<std::uint8_t> Buffer_;
  bool Same_ = true;
};

// Writes the entry's deciphered contents into the new file and sets its times. A file left
// half-written by a failure is removed again.
void WriteEntryFile(TStream &package, TWinFile &file, std::int32_t offset, std::int32_t size,
                    std::uint64_t created, std::uint64_t modified, const TCipherKey &key) {
  TScopeGuard removeHalfFile([&file] { Discard(file); });
  DecipherEntry(package, offset, size, file, key);
  file.SetTimes(created, modified, modified);
  removeHalfFile.Release();
}

// Extracts a program to run. The old file goes first and the new one is made new; it is then
// reopened so that nobody may write or delete it until its process has started, and checked
// against the package, since between writing and reopening someone else could have changed it.
void ExtractProgram(const TPvInstall &install, TStream &package, const TPvInstallExec &exec,
                    const std::string &path, std::optional<TWinFile> &held, const TChecksum *expected) {
  ForceDirectories(ExtractFileDir(path));
  if (const std::optional<std::uint32_t> attributes = FileAttributes(path)) {
    // Only a file loses its read-only flag; a folder in the way stays as it is and ends the run.
    if (!(*attributes & kAttributeDirectory))
      ClearReadOnly(path);
    unsigned long error = 0;
    if (!RemoveFile(path, &error))
      throw EFileError("Cannot replace program file " + Quoted(path), error);
  }
  {
    TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);
    WriteEntryFile(package, file, exec.DataOffset, exec.DataSize, exec.Created, exec.Modified,
                   install.FileKey);
  }
  held.emplace(path, TFileAccess::Read, kShareRead, TFileCreation::OpenExisting);
  TCompareStream compare(*held);
  TChecksumStream sum;
  TTeeStream tee(compare, sum);
  DecipherEntry(package, exec.DataOffset, exec.DataSize, tee, install.FileKey);
  if (expected && sum.Digest() != *expected) {
    held.reset();
    RemoveFile(path);
    throw EInstallError("The program file " + Quoted(path) +
                        " does not match the installer's checksum: the installer is damaged; it is not run");
  }
  if (!compare.Same())
    throw EInstallError("The program file " + Quoted(path) +
                        " was changed by someone else while it was written; "
                        "it is not run");
}

// From this many file entries on, files are moved into place on a second thread.
constexpr std::size_t kThreadedFiles = 64;

// Above this many bytes a file's line is shown before it is written, for the progress it gives;
// a smaller one is written first, while the file before it is moved into place.
constexpr std::int32_t kLineFirstSize = 1 << 20;

} // namespace

// --- programs ---

void RunPrograms(const TPvInstall &install, TRunReport &report, TStream &package, const TPlaceholders &table,
                 int moment) {
  for (const auto &entry : install.Execs) {
    const TPvInstallExec &exec = *entry;
    if (exec.RunAt != moment)
      continue;
    const std::string path = ExpandPlaceholders(exec.Target, table);
    std::optional<TWinFile> held;
    if (!exec.UseExisting)
      ExtractProgram(install, package, exec, path, held,
                     EntryChecksum(install, install.Files.size() +
                                                static_cast<std::size_t>(&entry - install.Execs.data())));
    if (!FileExists(path)) {
      report.Progress(LogLine(install, txtLogExecuteMissing, exec.Caption), 1);
      continue;
    }
    report.Progress(LogLine(install, txtLogExecute, exec.Caption), 1);
    std::optional<TProcess> process = TProcess::Start(path, "x " + exec.Parameters, ExtractFileDir(path));
    held.reset();
    if (process)
      process->WaitPumping(ProcessPendingMessages, 200);
  }
}

void RunProgramsAt(const TPvInstall &install, TRunReport &report, int moment) {
  TWinFile package(install.FileName, TFileAccess::Read, kShareRead | kShareWrite,
                   TFileCreation::OpenExisting);
  TPlaceholders table;
  GetPlaceholders(table, install.ProductName);
  RunPrograms(install, report, package, table, moment);
}

// --- the run ---

TInstallRun::TInstallRun(TPvInstall &install, TRunReport &report, std::vector<std::string> terminalFolders)
    : Install_(install), Report_(report), TerminalFolders_(std::move(terminalFolders)) {}

void TInstallRun::Execute() {
  const TPvInstall &install = Install_;
  // The name makes the program folder, the Start-menu folder and the uninstall entry; without it
  // files would land in the Program Files and Start-menu folders themselves.
  if (install.ProductName.empty())
    throw EInstallError("The package names no product, so it has no program folder: nothing was installed");

  Report_.ProgressPos = 0;
  Report_.Warnings = 0;
  Report_.ProgressMax = InstallProgressMax(install, TerminalFolders_.size());
  InstalledItems_.clear();
  InstallRoots_.clear();
  ProgramFolder_ = eapack::ProgramFolder(install.ProductName);
  StartMenuFolder_ = eapack::StartMenuFolder(install.ProductName);
  InstalledItems_.push_back({ProgramFolder_, kItemFolder});
  InstalledItems_.push_back({StartMenuFolder_, kItemFolder});
  AddRoot(ProgramFolder_);
  AddRoot(StartMenuFolder_);
  {
    TWinFile package(install.FileName, TFileAccess::Read, kShareRead | kShareWrite,
                     TFileCreation::OpenExisting);
    TPlaceholders table;
    GetPlaceholders(table, install.ProductName);
    RunPrograms(install, Report_, package, table, kRunBeforeFiles);
    InstallFiles(package, table);
    RunPrograms(install, Report_, package, table, kRunAfterFiles);
  }
  OverrideTerminalSettings();
  WriteDocumentsAndLinks();
  CreateUninstaller(ProgramFolder_ + "\\Uninstall.exe", StartMenuFolder_ + "\\Uninstall.lnk");
  Report_.Progress(LogLine(install, txtLogDone), 1);
}

void TInstallRun::AddRoot(const std::string &root) {
  if (!root.empty() && !IsBelowAny(root, InstallRoots_))
    InstallRoots_.push_back(root);
}

void TInstallRun::InstallFiles(TStream &package, TPlaceholders &table) {
  const TPvInstall &install = Install_;
  const std::vector<TDataFolder> dataFolders = ListDataFolders();
  // Files come folder by folder: each folder is made once, not looked up again for every file.
  std::string madeFolder;
  TBackgroundMover mover(install.Files.size() >= kThreadedFiles);
  try {
    for (std::size_t t = 0; t < TerminalFolders_.size(); ++t) {
      const std::string &terminal = TerminalFolders_[t];
      table.Set(kPhMetaTrader, terminal);
      table.Set(kPhVsMetaTrader, VirtualStorePath(terminal));
      table.Set(kPhMt4Data, DataFolderOf(terminal, dataFolders));
      for (const auto &entry : install.Files) {
        if (t > 0 && !TargetFollowsTerminal(entry->Target))
          continue; // written once, with the first terminal
        const std::string path = ExpandPlaceholders(entry->Target, table);
        AddRoot(TargetRoot(entry->Target, path, table));
        const std::string folder = ExtractFileDir(path);
        if (folder.empty())
          throw EInstallError("The target " + Quoted(path) + " of the package names no folder");
        if (folder != madeFolder) {
          ForceDirectories(folder);
          madeFolder = folder;
        }
        InstallFile(package, *entry, path,
                    EntryChecksum(install, static_cast<std::size_t>(&entry - install.Files.data())), mover);
        if (!entry->Shortcut.empty()) {
          TakeMoved(mover); // the shortcut's target in place first
          WriteFileShortcut(StartMenuFolder_ + "\\" + entry->Shortcut + ".lnk", path);
        }
      }
    }
    TakeMoved(mover);
  } catch (...) {
    // The file in hand is still moved into place (and listed) or removed before the run ends.
    try {
      TakeMoved(mover);
    } catch (...) {
    }
    throw;
  }
}

// Writes one file entry: into a temporary file beside the target, handed to the mover when whole.
void TInstallRun::InstallFile(TStream &package, const TPvInstallFile &entry, const std::string &path,
                              const TChecksum *expected, TBackgroundMover &mover) {
  const TPvInstall &install = Install_;
  // The same file again, under this name or another: the earlier copy must be in place, and its
  // temporary name free.
  if (mover.Holds(path))
    TakeMoved(mover);
  if (entry.KeepNewer) {
    const std::optional<std::uint64_t> existing = FileExists(path) ? ListedLastWriteTime(path) : std::nullopt;
    if (!ShouldWriteFile(true, existing ? &*existing : nullptr, entry.Modified)) {
      TakeMoved(mover);
      Report_.Progress(LogLine2(install, txtLogSkipNewer, ExtractFileName(path), path), 1);
      return;
    }
  }
  bool lineShown = false;
  const auto showLine = [&] {
    if (lineShown)
      return;
    TakeMoved(mover);
    Report_.Progress(LogLine(install, txtLogCopy, path), 1);
    lineShown = true;
  };
  if (entry.DataSize > kLineFirstSize)
    showLine();
  // The contents go into a file of their own beside the target and replace it in one step only
  // when they are whole and, with integrity data, match their checksum: a run that fails or is
  // killed half-way never leaves a target half-written or its old contents destroyed.
  const std::string temporary = path + kPartialSuffix;
  std::unique_ptr<TWinFile> whole;
  try {
    std::unique_ptr<TWinFile> file = CreatePartialFile(temporary);
    TScopeGuard removeTemporary([&file] { Discard(*file); });
    TChecksumStream sum;
    TTeeStream tee(*file, sum);
    DecipherEntry(package, entry.DataOffset, entry.DataSize, tee, install.FileKey);
    file->SetTimes(entry.Created, entry.Modified, entry.Modified);
    if (!expected || sum.Digest() == *expected) {
      removeTemporary.Release();
      whole = std::move(file);
    }
  } catch (const EFileError &) {
    // the disk is full, the folder cannot be written: the old target stays
  } catch (const ECipherException &) {
    // Damaged contents whose last block holds no byte count: with a checksum to vouch for the
    // entry this is the same damage a mismatch finds; without one it fails the run as it always did.
    if (!expected) {
      showLine();
      throw;
    }
  }
  showLine();
  if (!whole) {
    Report_.Warn(LogLine(install, txtLogOverwriteFailed, path));
    return;
  }
  Settle(mover.Start(std::move(whole), path, !entry.KeepOnUninstall));
}

void TInstallRun::TakeMoved(TBackgroundMover &mover) { Settle(mover.Take()); }

void TInstallRun::Settle(const std::optional<TMovedFile> &moved) {
  if (!moved)
    return;
  if (!moved->Moved)
    Report_.Warn(LogLine(Install_, txtLogOverwriteFailed, moved->Target));
  else if (moved->Listed)
    InstalledItems_.push_back({moved->Target, kItemFile});
}

void TInstallRun::OverrideTerminalSettings() {
  TPvInstall &install = Install_;
  if (install.SettingsOverride.empty())
    return;
  for (const std::string &terminal : TerminalFolders_) {
    Report_.Progress(LogLine(install, txtLogOverrideSettings, terminal), 1);
    OverrideSettings(install.SettingsOverride, terminal);
  }
}

// --- the closing steps ---

void TInstallRun::WriteFileShortcut(const std::string &linkPath, const std::string &targetPath) {
  WriteShortcut(linkPath, targetPath);
  InstalledItems_.push_back({linkPath, kItemFile});
}

void TInstallRun::WriteDocumentsAndLinks() {
  WriteDocuments(Install_, Report_, InstalledItems_, ProgramFolder_, StartMenuFolder_);
  WriteWebLinks(Install_, Report_, InstalledItems_, StartMenuFolder_);
}

void TInstallRun::CreateUninstaller(const std::string &executablePath, const std::string &linkPath) {
  eapack::CreateUninstaller(Install_, Report_, InstalledItems_, InstallRoots_, executablePath, linkPath);
}

} // namespace eapack
