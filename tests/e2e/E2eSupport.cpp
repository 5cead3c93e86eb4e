/*
 * Implements the shared helpers of the end-to-end tests. It resolves shell folders into UTF-8
 * paths without a trailing backslash, packs the sample product through the eapack tool once per
 * test program, and starts programs on the tests' own desktop. It also builds terminal, data and
 * scratch folders whose names start with "eapack-e2e-" and the process id, which is how
 * RemoveLeftovers finds them again. A global test environment creates that desktop and moves the
 * test thread onto it before any test runs, and StartOnTestDesktop depends on it.
 */
#include "e2e/E2eSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <stdexcept>

#include "install/DataFolders.h"
#include "install/SysFolders.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"
#include "windows/TestWindows.h"

namespace eapack::e2e {

namespace {

// Throws rather than returning an empty path, so a missing folder fails the test at once instead
// of sending files to the wrong place.
std::string ShellFolder(int id) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)))
    throw std::runtime_error("Cannot find shell folder " + std::to_string(id));
  return WideToUtf8(path);
}

// The build-time folder macros use forward slashes, so "C:/src/x" becomes "C:\src\x".
std::string Backslashes(std::string path) {
  for (char &c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// The process id keeps test programs that run side by side apart, e.g. pid 4242 and "Ran" give
// "eapack-e2e-4242-Ran".
std::string Unique(const std::string &name) {
  return "eapack-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// Runs the program with its output going where the test's goes; its exit code.
DWORD RunProgram(const std::string &commandLine, DWORD timeoutMs) {
  // CreateProcessW may write into the command line, so it gets this writable copy.
  std::wstring line = Utf8ToWide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &info))
    throw std::runtime_error("Cannot run " + commandLine + ": " + SystemErrorMessage(GetLastError()));
  // Both handles are wrapped so they are closed on every path, the timeout's throw included.
  TKernelHandle process(info.hProcess);
  TKernelHandle thread(info.hThread);
  if (WaitForSingleObject(process.Raw(), timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Raw(), 99);
    throw std::runtime_error(commandLine + " did not end in time");
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Raw(), &code);
  return code;
}

} // namespace

std::string ProgramFiles() { return ShellFolder(CSIDL_PROGRAM_FILES); }
// Takes the drive letter and colon of the Windows folder, e.g. "C:\windows" gives "C:".
std::string DriveRoot() { return ShellFolder(CSIDL_WINDOWS).substr(0, 2); }
// Built with the installer's own GetSysFolder, so the tests look in the same root the installer
// scans.
std::string DataFoldersRoot() { return GetSysFolder(sfAppData, false) + "\\" + kDataFoldersRoot; }
std::string CommonPrograms() { return ShellFolder(CSIDL_COMMON_PROGRAMS); }

std::string TempFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  // The returned length excludes the terminator and the path ends in a backslash, which is
  // stripped below, e.g. "...\Temp\" becomes "...\Temp".
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  std::wstring folder(path, length);
  if (!folder.empty() && folder.back() == L'\\')
    folder.pop_back();
  return WideToUtf8(folder);
}

std::string SampleFile(const std::string &relative) { return Backslashes(EAPACK_SAMPLE_DIR "/" + relative); }

// The options are appended as they are, so they must start with a space. Fails with a throw when
// eapack exits non-zero, writes no file, or runs past 60 s.
std::string PackProduct(const std::string &manifest, const std::string &path, const std::string &options) {
  const std::string command = "\"" + Backslashes(EAPACK_TOOL_EXE) + "\" build \"" + manifest + "\" -o \"" +
                              path + "\" --stub \"" + Backslashes(EAPACK_STUB_EXE) +
                              "\" --key 000102030405060708090a0b0c0d0e0f" + options;
  if (RunProgram(command, 60000) != 0 || !FileExists(path))
    throw std::runtime_error("eapack could not pack " + manifest + ": " + command);
  return path;
}

namespace {

std::string PackSample(const std::string &path, const std::string &options = {}) {
  return PackProduct(SampleFile("eapack.toml"), path, options);
}

} // namespace

// Function-local statics pack the installer on the first call only. The folder is declared first,
// so it exists before the packing and is deleted after the path at program exit.
std::string SampleInstaller() {
  static const TScratchFolder folder("installer");
  static const std::string installer = PackSample(folder.Path() + "\\SampleEA-setup.exe");
  return installer;
}

std::string SignedSampleInstaller() {
  static const TScratchFolder folder("signed-installer");
  // The sign command is one quoted argument holding the signer's path in escaped quotes, with
  // {file} left in for eapack to fill in.
  static const std::string installer =
      PackSample(folder.Path() + "\\SampleEA-setup.exe",
                 " --sign \"\\\"" + Backslashes(EAPACK_SIGNER_EXE) + "\\\" {file}\"");
  return installer;
}

std::string ShotPath(const std::string &name) { return Backslashes(EAPACK_E2E_SHOTS "/" + name + ".png"); }

std::string UninstallKey() { return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kProduct; }

// Nothing when the uninstall key is absent, otherwise whatever ReadString gives for the value.
std::optional<std::string> UninstallValue(const std::string &name) {
  const std::optional<TRegKey> key = TRegKey::Open(TRegRoot::LocalMachine, UninstallKey(), TRegAccess::Read);
  if (!key)
    return std::nullopt;
  return key->ReadString(name);
}

// Matches the prefix without the process id, so leftovers of any earlier test program are removed
// too, not only this one's.
void RemoveLeftovers() {
  DeleteKeyTree(TRegRoot::LocalMachine, UninstallKey());
  test::DeleteTree(Utf8ToWide(ProgramFiles() + "\\" + kProduct));
  test::DeleteTree(Utf8ToWide(CommonPrograms() + "\\" + kProduct));
  for (const std::string &root : {ProgramFiles(), DriveRoot(), DataFoldersRoot()})
    for (const std::string &name : test::Entries(root))
      if (name.rfind("eapack-e2e-", 0) == 0)
        test::DeleteTree(Utf8ToWide(root + "\\" + name));
}

// The program is always quoted, and the arguments follow after one space only when given.
// lpDesktop places the process on the tests' desktop.
std::optional<TStartedProcess> StartOnTestDesktop(const std::string &program, const std::string &arguments) {
  const std::wstring wideArguments = Utf8ToWide(arguments);
  std::wstring commandLine =
      L"\"" + Utf8ToWide(program) + L"\"" + (arguments.empty() ? L"" : L" " + wideArguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring desktop = std::wstring(L"WinSta0\\") + kDesktopName;
  startup.lpDesktop = desktop.data();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info))
    return std::nullopt;
  // The thread handle is not needed and is closed at once, while the process handle goes to the
  // caller inside TKernelHandle.
  CloseHandle(info.hThread);
  return TStartedProcess{TKernelHandle(info.hProcess), info.dwProcessId};
}

// Gives -2 when the start fails, -1 when the process is killed after 120 s, and otherwise the exit
// code.
int RunAndWait(const std::string &program, const std::string &arguments) {
  const std::optional<TStartedProcess> started = StartOnTestDesktop(program, arguments);
  if (!started)
    return -2;
  const HANDLE process = started->Process.Raw();
  if (WaitForSingleObject(process, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 99);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

HWND VisibleWindowOf(unsigned long processId, const wchar_t *className) {
  return test::VisibleWindowOf(processId, {className});
}

// The recorder program is copied in as terminal.exe, overwriting any earlier copy.
// ForceDirectories makes the missing parents.
TTerminalFolder::TTerminalFolder(const std::string &name, bool withTerminal)
    : Path_(ProgramFiles() + "\\" + Unique(name)) {
  ForceDirectories(Path_);
  if (withTerminal && !CopyFileW(Utf8ToWide(Backslashes(EAPACK_RECORDER_EXE)).c_str(),
                                 Utf8ToWide(Path_ + "\\terminal.exe").c_str(), FALSE))
    throw std::runtime_error("Cannot make " + Path_ + "\\terminal.exe");
}

TTerminalFolder::TTerminalFolder(const std::string &parent, const std::string &name,
                                 const std::string &program)
    : Path_(parent + "\\" + Unique(name)) {
  ForceDirectories(Path_);
  if (!program.empty() && !CopyFileW(Utf8ToWide(Backslashes(EAPACK_RECORDER_EXE)).c_str(),
                                     Utf8ToWide(Path_ + "\\" + program).c_str(), FALSE))
    throw std::runtime_error("Cannot make " + Path_ + "\\" + program);
}

TTerminalFolder::~TTerminalFolder() { test::DeleteTree(Utf8ToWide(Path_)); }

// True once the recorder has written its log, that is once terminal.exe has been run at least
// once.
bool TTerminalFolder::Started() const { return FileExists(Path_ + "\\terminal.exe.log"); }

TTerminalDataFolder::TTerminalDataFolder(const std::string &name, const std::optional<std::string> &origin)
    : Path_(DataFoldersRoot() + "\\" + Unique(name)) {
  ForceDirectories(Path_ + "\\MQL4\\Experts"); // as a terminal leaves it after its first start
  // The bytes are written exactly as given, so a test can hand in UTF-16 with a mark or
  // hand-written UTF-8. Without them the folder has no origin.txt.
  if (origin)
    test::WriteText(Path_ + "\\" + kOriginFileName, *origin);
}

TTerminalDataFolder::~TTerminalDataFolder() { test::DeleteTree(Utf8ToWide(Path_)); }

// Written out here rather than taken from the wizard, so that a wrong class there shows.
const wchar_t kTerminalWindowClass[] = L"MetaQuotes::MetaTrader::4.00";

TRunningTerminal::TRunningTerminal() {
  // The class is registered once per process and reused by every later instance. If that
  // registration failed, every construction throws.
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTerminalWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  if (!registered)
    throw std::runtime_error("Cannot register the terminal's window class");
  // Made without WS_VISIBLE, so the window exists for class lookups but is never shown.
  Window_ = CreateWindowExW(0, kTerminalWindowClass, L"Terminal", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!Window_)
    throw std::runtime_error("Cannot make the terminal's window: " + SystemErrorMessage(GetLastError()));
}

// Nulls the handle, so the destructor's second call does nothing.
void TRunningTerminal::Close() {
  if (Window_)
    DestroyWindow(Window_);
  Window_ = nullptr;
}

TScratchFolder::TScratchFolder(const std::string &name) : Path_(TempFolder() + "\\" + Unique(name)) {
  ForceDirectories(Path_);
}

TScratchFolder::~TScratchFolder() { test::DeleteTree(Utf8ToWide(Path_)); }

} // namespace eapack::e2e

namespace eapack::e2e {
namespace {
// The tests and the installers they start run on a desktop of their own that Wine shows as a
// virtual desktop: Wine then draws the window frames that the screenshots show, and no window of
// another program on the default desktop is in the way.
class TDesktopEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    HKEY key = nullptr;
    // The Wine desktop size must be in the registry before the desktop is created. A failure to
    // write it is ignored and only changes the screenshots.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      const wchar_t size[] = L"1600x1200"; // room for the wizard at 200 %
      // sizeof covers the terminating null, as REG_SZ data needs.
      RegSetValueExW(key, kDesktopName, 0, REG_SZ, reinterpret_cast<const BYTE *>(size), sizeof size);
      RegCloseKey(key);
    }
    // The handle is kept open for the whole program, so the desktop stays while tests start
    // programs on it.
    HDESK desktop = CreateDesktopW(kDesktopName, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    ASSERT_TRUE(desktop) << SystemErrorMessage(GetLastError());
    // Moving the thread lets the windows this process makes, such as TRunningTerminal's, live on
    // the tests' desktop.
    ASSERT_TRUE(SetThreadDesktop(desktop)) << SystemErrorMessage(GetLastError());
  }
};
// Registered during static initialisation, so gtest runs this SetUp before the first test and owns
// the environment.
[[maybe_unused]] ::testing::Environment *const desktopEnvironment =
    ::testing::AddGlobalTestEnvironment(new TDesktopEnvironment);
} // namespace
} // namespace eapack::e2e
