#pragma once
// What the program does before its first page or its run without a window, the same for both: the
// mode from its own file name, the data loaded from its own file (or a copy of it), the checks that
// a damaged file never runs, the terminal folders to offer, and the run itself.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "wizard/WizardTexts.h"

namespace eapack {

class TPvData;
class TPvInstall;
class TPvUninstall;
class TRunReport;
enum TExitCode : int; // wizard/CommandLine.h

// Why the program cannot start: the detail for the log (UTF-8) and the text of the error box.
struct TStartProblem {
  std::string Detail;
  std::wstring Message;
};

// The terminal folders to install into, and whether they are only the default entry because no
// terminal was found.
struct TTerminalChoice {
  std::vector<std::string> Folders;
  bool Defaulted = false;
};

class TStartup {
public:
  // The uninstaller when the file is named Uninstall.exe (any letter case), else the installer.
  explicit TStartup(std::string executablePath);
  ~TStartup();
  TStartup(const TStartup &) = delete;
  TStartup &operator=(const TStartup &) = delete;

  bool Uninstalling() const { return Uninstalling_; }
  const std::string &ExecutablePath() const { return ExecutablePath_; }

  // Loads the data and checks them: nothing when the program may go on, else why not. The
  // translations kept are those of one language: `language` (from /LANG) when the data carry it,
  // else the user's interface language, else the default.
  std::optional<TStartProblem> Load(std::optional<std::uint16_t> language = std::nullopt);
  // The data of the mode: the package, or the uninstall data.
  TPvData &Data() const { return *Data_; }
  // The package; only when installing.
  const TPvInstall &Installer() const;
  // The first line of the log: the product as far as it was loaded, and the mode.
  std::string LogHeader() const;

  // Installing: the package's programs of a moment outside the run (set-up, the wizard's end).
  void RunProgramsAt(TRunReport &report, int moment) const;
  // The installation into `terminalFolders`, or the uninstallation; done or done with warnings.
  // Raises when the run fails.
  TExitCode Execute(TRunReport &report, const std::vector<std::string> &terminalFolders);
  // Uninstalling, at the end: removes the data file the data came from, if they came from one, and
  // schedules the removal of the program once its process has ended.
  void RemoveUninstaller() const;

private:
  std::optional<TStartProblem> LoadData();
  std::optional<TStartProblem> CheckDamage() const;

  std::string ExecutablePath_;
  bool Uninstalling_;
  std::string DataPath_; // the file the data are read from: the program, or its data file
  bool Loaded_ = false;
  std::unique_ptr<TPvData> Data_;
  std::unique_ptr<TWinFile> TemporaryCopy_; // held while the data are read from it
};

// What the wizard of the loaded data will show: the texts of its language, the product's strings and
// the documents that are not RTF, for the choice of its fonts.
std::wstring InterfaceSample(const TStartup &startup);

// The given terminal folders; without any, those found on this machine (under the program-files
// folder, then those the data folders name); without any of those, the default entry
// "<program files>\MetaTrader 4".
TTerminalChoice ChooseTerminalFolders(const std::vector<std::string> &given);

// What is wrong with the loaded installer: a package cut short in its fields, or what its integrity
// data find (see IntegrityProblem) measured against the file it was read from; empty when nothing is.
std::string DamageOf(const TPvInstall &install);

// Where an uninstaller's data are: in the program file itself, or, for a signed uninstaller, whose
// own file carries none, in the data file beside it (also when the program cannot be opened and
// that file exists).
std::string UninstallDataSource(const std::string &program);

// The program's own full path (UTF-8).
std::string ProgramFilePath();

// Copies `source` into `folder` (with its trailing backslash) under a name from the local clock,
// "yyyymmddhhnnsszzz.dat"; a name that exists is never reused (a suffix makes another). The copy is
// created new, the data are loaded through the handle that wrote it, and FileName names the copy.
// The returned file keeps the copy open, denying writes and deletion to others, while it lives.
// Raises when the copy cannot be made or read.
std::unique_ptr<TWinFile> LoadFromTemporaryCopy(TPvData &data, const std::string &source,
                                                const std::string &folder);
// The same with the clock's time given.
std::unique_ptr<TWinFile> LoadFromTemporaryCopy(TPvData &data, const std::string &source,
                                                const std::string &folder, const TDateTimeParts &now);

} // namespace eapack
