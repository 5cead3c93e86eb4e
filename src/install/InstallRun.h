#pragma once
// The install run over a loaded package and the package's programs at their moments.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "install/Placeholders.h"
#include "install/RunReport.h"
#include "package/Checksum.h"
#include "package/PvClasses.h"

namespace eapack {

class EInstallError : public Exception {
  using Exception::Exception;
};

// The steps of a whole run into `terminals` terminal folders: a settings step per terminal folder
// (when the package overrides settings), a step per terminal folder and file entry, one per program
// entry, and 10 for the closing steps. Saturates instead of overflowing.
std::int32_t InstallProgressMax(const TPvInstall &install, std::size_t terminals);

// True for a target that names a terminal's tree ("{metatrader}", "{vsmetatrader}" or "{mt4data}", in
// any letter case): such entries are written into every terminal folder, the others once.
bool TargetFollowsTerminal(const std::string &target);

// Whether a file entry is written over what is at its target: always, unless the target exists and
// the entry keeps newer copies; then only when the existing last-write time is strictly earlier.
bool ShouldWriteFile(bool keepNewer, const std::uint64_t *existingLastWrite, std::uint64_t modified);

// --- Windows ---

class TBackgroundMover;
struct TMovedFile;

// One install run of a loaded package into the given terminal folders. It reports through `report`
// and keeps what it made: the items the uninstaller removes and the folders it wrote below. Of the
// package it changes only the settings override, which is padded in place (see OverrideSettings).
class TInstallRun {
public:
  TInstallRun(TPvInstall &install, TRunReport &report, std::vector<std::string> terminalFolders);
  virtual ~TInstallRun() = default;
  TInstallRun(const TInstallRun &) = delete;
  TInstallRun &operator=(const TInstallRun &) = delete;

  void Execute();

  const std::vector<std::string> &TerminalFolders() const { return TerminalFolders_; }
  // What the run made, in order: the uninstaller removes it.
  const std::vector<TInstalledItem> &InstalledItems() const { return InstalledItems_; }
  // The folders the run wrote below (the expansions of the targets' placeholders, the program and
  // Start-menu folders), each once; the uninstaller removes nothing outside them.
  const std::vector<std::string> &InstallRoots() const { return InstallRoots_; }
  const std::string &ProgramFolder() const { return ProgramFolder_; }
  const std::string &StartMenuFolder() const { return StartMenuFolder_; }

protected:
  // The Start-menu shortcut of a file entry, after the entry was written or kept.
  virtual void WriteFileShortcut(const std::string &linkPath, const std::string &targetPath);
  // The documents with their shortcuts, then the website and contact links.
  virtual void WriteDocumentsAndLinks();
  // Uninstall.exe with the uninstall data, its registry entry and its shortcut.
  virtual void CreateUninstaller(const std::string &executablePath, const std::string &linkPath);

  TPvInstall &Install_;
  TRunReport &Report_;

private:
  void InstallFiles(TStream &package, TPlaceholders &table);
  void InstallFile(TStream &package, const TPvInstallFile &entry, const std::string &path,
                   const TChecksum *expected, TBackgroundMover &mover);
  // Takes back the file the mover holds and settles it.
  void TakeMoved(TBackgroundMover &mover);
  // A file taken back from the mover: listed, or warned about when it could not be written.
  void Settle(const std::optional<TMovedFile> &moved);
  void OverrideTerminalSettings();
  void AddRoot(const std::string &root);

  std::vector<std::string> TerminalFolders_;
  std::vector<TInstalledItem> InstalledItems_;
  std::vector<std::string> InstallRoots_;
  std::string ProgramFolder_;
  std::string StartMenuFolder_;
};

// Starts the program entries of one moment (RunAt), in package order: extracts each (unless it
// uses an existing program), reports it and waits for its end while serving the message loop.
void RunPrograms(const TPvInstall &install, TRunReport &report, TStream &package, const TPlaceholders &table,
                 int moment);
// RunPrograms over the package file with the nine fixed placeholders; for the moments outside the
// run (0 and 3).
void RunProgramsAt(const TPvInstall &install, TRunReport &report, int moment);

} // namespace eapack
