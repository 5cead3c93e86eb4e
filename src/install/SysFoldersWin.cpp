/*
 * Looks up Windows folders. LookUp dispatches on the source from SysFolderInfo to a registry read,
 * environment expansion or a Windows API call; GetSysFolder adds the optional trailing backslash;
 * GetPlaceholders fills the placeholder table from these folders. A folder that cannot be found
 * comes back as an empty string instead of an error.
 */
#include <vector>

#include "install/SysFolders.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// Opens the key read-only, creating it empty when it is missing; nothing when neither works (a
// missing key gives empty folders, never an error).
std::optional<TRegKey> OpenOrCreateForReading(TRegRoot root, const std::string &path) {
  // Create opens an existing key or makes an empty one; only when that is refused does the code
  // fall back to a plain open.
  try {
    return TRegKey::Create(root, path, TRegAccess::Read);
  } catch (const ERegistryError &) {
    return TRegKey::Open(root, path, TRegAccess::Read);
  }
}

std::string ReadFolderValue(TRegRoot root, const std::string &path, const std::string &name) {
  const auto key = OpenOrCreateForReading(root, path);
  // A missing key or value both give "".
  return key ? key->ReadString(name).value_or("") : "";
}

std::string ExpandEnvironment(const std::string &text) {
  const std::wstring wide = Utf8ToWide(text);
  std::vector<wchar_t> buffer(260);
  for (;;) {
    // When the buffer is too small, n is the size needed, including the terminating null; the
    // buffer grows to n and the call repeats. Example: a 300-character result returns 301 against
    // 260, and after the resize 301 fits.
    const DWORD n = ExpandEnvironmentStringsW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // If expansion fails, the unexpanded text is returned.
    if (n == 0)
      return text;
    if (n <= buffer.size())
      return WideToUtf8(std::wstring(buffer.data()));
    buffer.resize(n);
  }
}

// GetWindowsDirectory and its kin: the whole path, however long; empty when the call fails.
template <class F> std::string SystemPath(F call) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    // On success these calls return the length without the null; when the buffer is too small they
    // return the size needed, so only n below the buffer size means it fits. Example: a
    // 300-character path returns 301 against 261, the buffer grows to 302, and the second call
    // returns 300.
    const UINT n = call(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0)
      return "";
    if (n < buffer.size())
      return WideToUtf8(std::wstring(buffer.data(), n));
    buffer.resize(n + 1);
  }
}

std::string WindowsFolder() {
  return SystemPath([](wchar_t *b, UINT n) { return GetWindowsDirectoryW(b, n); });
}
std::string SystemFolder() {
  return SystemPath([](wchar_t *b, UINT n) { return GetSystemDirectoryW(b, n); });
}
std::string TempFolder() {
  // GetTempPathW takes the size first and returns a DWORD, so the lambda swaps the arguments and
  // casts the result.
  return SystemPath([](wchar_t *b, UINT n) { return static_cast<UINT>(GetTempPathW(n, b)); });
}

std::string BootFolder() {
  std::string value;
  // The Setup key is only opened, never created; a missing key or value gives "", which
  // BootFolderFromValue turns into "C:".
  if (const auto key = TRegKey::Open(TRegRoot::LocalMachine, kSetupKey, TRegAccess::Read))
    value = key->ReadString("BootDir").value_or("");
  return BootFolderFromValue(value);
}

std::string LookUp(TSysFolderKind kind) {
  const TSysFolderInfo info = SysFolderInfo(kind);
  switch (info.Source) {
  case TSysFolderSource::UserShell:
    return ReadFolderValue(TRegRoot::CurrentUser, kShellFoldersKey, info.ValueName);
  case TSysFolderSource::CommonShell:
    return ReadFolderValue(TRegRoot::LocalMachine, kShellFoldersKey, info.ValueName);
  case TSysFolderSource::MachineSetting: {
    const std::string value = ReadFolderValue(TRegRoot::LocalMachine, kMachineSettingsKey, info.ValueName);
    // Only values containing '%' go through environment expansion.
    return value.find('%') == std::string::npos ? value : ExpandEnvironment(value);
  }
  case TSysFolderSource::WindowsFolder:
    return WindowsFolder();
  case TSysFolderSource::SystemFolder:
    return SystemFolder();
  case TSysFolderSource::TempFolder:
    return TempFolder();
  case TSysFolderSource::SystemDrive:
    return SystemDriveOf(SystemFolder());
  case TSysFolderSource::BootFolder:
    return BootFolder();
  case TSysFolderSource::None:
    break;
  }
  return "";
}

} // namespace

std::string GetSysFolder(TSysFolderKind kind, bool trailingDelimiter) {
  const std::string folder = LookUp(kind);
  // An empty folder asked for with a trailing delimiter becomes "\".
  return trailingDelimiter ? IncludeTrailingBackslash(folder) : folder;
}

std::string VirtualStorePath(const std::string &path) {
  // For the empty path this gives Local AppData + "\VirtualStore" itself.
  return VirtualStorePathOf(GetSysFolder(sfLocalAppData, false), path);
}

std::string ProgramFolder(const std::string &productName) {
  // An empty Program Files folder gives "\" + the name.
  return GetSysFolder(sfProgramFiles, false) + "\\" + productName;
}

std::string StartMenuFolder(const std::string &productName) {
  return GetSysFolder(sfCommonPrograms, false) + "\\" + productName;
}

void GetPlaceholders(TPlaceholders &table, const std::string &productName) {
  const std::string app = ProgramFolder(productName);
  table.Clear();
  // Lines go in in this order, which is the order ExpandPlaceholders applies them; the braces keep
  // "{virtualstore}" from matching inside "{virtualstoreapp}".
  table.Set(kPhApp, app);
  table.Set(kPhBootDir, GetSysFolder(sfBootDir, false));
  table.Set(kPhWinDir, GetSysFolder(sfWindows, false));
  table.Set(kPhWinSysDir, GetSysFolder(sfSystem, false));
  table.Set(kPhMyDocuments, GetSysFolder(sfPersonal, false));
  table.Set(kPhDesktop, GetSysFolder(sfDesktop, false));
  table.Set(kPhTemp, GetSysFolder(sfTemp, false));
  table.Set(kPhVirtualStore, VirtualStorePath(""));
  table.Set(kPhVirtualStoreApp, VirtualStorePath(app));
}

} // namespace eapack
