#pragma once
// The install run of TPvInstall and the package's programs at their moments.
#include <cstdint>
#include <string>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "install/Placeholders.h"
#include "package/Checksum.h"
#include "package/PvClasses.h"

namespace eapack {

class EInstallError : public Exception {
  using Exception::Exception;
};

// The steps of a whole run: a settings step per terminal folder (when the package overrides
// settings), a step per terminal folder and file entry, one per program entry, and 10 for the
// closing steps. Saturates instead of overflowing.
std::int32_t InstallProgressMax(const TPvInstall &install);

// True for a target that names a terminal's tree ("{metatrader}", "{vsmetatrader}" or "{mt4data}", in
// any letter case): such entries are written into every terminal folder, the others once.
bool TargetFollowsTerminal(const std::string &target);

// Whether a file entry is written over what is at its target: always, unless the target exists and
// the entry keeps newer copies; then only when the existing last-write time is strictly earlier.
bool ShouldWriteFile(bool keepNewer, const std::uint64_t *existingLastWrite, std::uint64_t modified);

// --- Windows ---

// One install run over a loaded package: TPvInstall::Execute.
class TInstallRun {
public:
  explicit TInstallRun(TPvInstall &install);
  virtual ~TInstallRun() = default;
  TInstallRun(const TInstallRun &) = delete;
  TInstallRun &operator=(const TInstallRun &) = delete;

  void Execute();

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

private:
  void InstallFiles(TStream &package, TPlaceholders &table);
  void OverrideTerminalSettings();

  std::string ProgramFolder_;
  std::string StartMenuFolder_;
};

// Starts the program entries of one moment (RunAt), in package order: extracts each (unless it
// uses an existing program), reports it and waits for its end while serving the message loop.
void RunPrograms(TPvInstall &install, TStream &package, const TPlaceholders &table, int moment);
// RunPrograms over the package file with the nine fixed placeholders; for the moments outside the
// run (0 and 3).
void RunProgramsAt(TPvInstall &install, int moment);

} // namespace eapack
