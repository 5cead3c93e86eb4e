#pragma once
// What the end-to-end tests share: the folders of the Wine prefix as the 32-bit installer sees them,
// the sample product packed once per test program, terminal folders made for a test, and the
// removal of an installed sample product.
#include <optional>
#include <string>

#include "platform/Handles.h"

struct HWND__;

namespace eapack::e2e {

// The desktop of the tests and the programs they start (WinSta0\\ + this name for STARTUPINFO).
inline const wchar_t *const kDesktopName = L"eapack-e2e";

inline const std::string kProduct = "Sample EA";

// Paths in UTF-8 without a trailing backslash, as the 32-bit installer sees them.
std::string ProgramFiles();
std::string CommonPrograms();
std::string TempFolder();
// The root of the system drive ("C:"), a place outside Program Files.
std::string DriveRoot();
// The folder of the user's terminal data folders: %APPDATA%\MetaQuotes\Terminal, as the installer
// finds it.
std::string DataFoldersRoot();

// A file of the sample product's folder (examples/sample-ea), given with backslashes.
std::string SampleFile(const std::string &relative);
// The product of the manifest packed by eapack onto the installer stub at `path` (with more options
// for eapack build, if given); returns `path`.
std::string PackProduct(const std::string &manifest, const std::string &path,
                        const std::string &options = {});
// The sample product packed by eapack onto the installer stub; built on first use.
std::string SampleInstaller();
// The same, built with a sign command (a stand-in for a signing tool, see StandInSigner.cpp): signed,
// with a signed uninstaller that keeps its data in Uninstall.dat.
std::string SignedSampleInstaller();
// Where the screenshot of this name (without extension) goes.
std::string ShotPath(const std::string &name);

std::string UninstallKey();
std::optional<std::string> UninstallValue(const std::string &name);
// Removes what an earlier test may have left: the sample product's program folder, Start-menu folder
// and uninstall entry, and the terminal and data folders of these tests.
void RemoveLeftovers();

// A program started on the tests' desktop: its process handle and id.
struct TStartedProcess {
  TKernelHandle Process;
  unsigned long Id = 0;
};
// Starts the program with the arguments (none when empty) on the tests' desktop; nothing when the
// system refuses, with the reason in GetLastError. The arguments are UTF-8.
std::optional<TStartedProcess> StartOnTestDesktop(const std::string &program, const std::string &arguments);

// Runs the program with the arguments on the tests' desktop; its exit code, or -1 after 120 s.
int RunAndWait(const std::string &program, const std::string &arguments);

// The visible top-level window of this class that the process owns, or null.
HWND__ *VisibleWindowOf(unsigned long processId, const wchar_t *className);

// A terminal folder of the test's own directly under Program Files, holding terminal.exe (a program
// that records each start in terminal.exe.log) unless told otherwise; removed with everything in it
// at the end.
class TTerminalFolder {
public:
  explicit TTerminalFolder(const std::string &name, bool withTerminal = true);
  // A folder of the test's own under `parent`, holding that program under the name `program` (none
  // when empty): "terminal64.exe" makes a MetaTrader 5 folder.
  TTerminalFolder(const std::string &parent, const std::string &name, const std::string &program);
  ~TTerminalFolder();
  TTerminalFolder(const TTerminalFolder &) = delete;
  TTerminalFolder &operator=(const TTerminalFolder &) = delete;

  const std::string &Path() const { return Path_; }
  bool Started() const;

private:
  std::string Path_;
};

// A terminal data folder of the test's own below DataFoldersRoot(), with an origin.txt of these bytes
// (none without them); removed with everything in it at the end.
class TTerminalDataFolder {
public:
  TTerminalDataFolder(const std::string &name, const std::optional<std::string> &origin);
  ~TTerminalDataFolder();
  TTerminalDataFolder(const TTerminalDataFolder &) = delete;
  TTerminalDataFolder &operator=(const TTerminalDataFolder &) = delete;

  const std::string &Path() const { return Path_; }

private:
  std::string Path_;
};

// A hidden top-level window of the class of a running MetaTrader 4 terminal's main window, made by
// this process, until Close() or the end.
class TRunningTerminal {
public:
  TRunningTerminal();
  ~TRunningTerminal() { Close(); }
  TRunningTerminal(const TRunningTerminal &) = delete;
  TRunningTerminal &operator=(const TRunningTerminal &) = delete;
  void Close();

private:
  HWND__ *Window_ = nullptr;
};

// A folder of the test's own under the temporary folder, removed at the end.
class TScratchFolder {
public:
  explicit TScratchFolder(const std::string &name);
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder &) = delete;
  TScratchFolder &operator=(const TScratchFolder &) = delete;

  const std::string &Path() const { return Path_; }

private:
  std::string Path_;
};

} // namespace eapack::e2e
