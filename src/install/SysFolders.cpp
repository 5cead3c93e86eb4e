/*
 * Holds the platform-independent half of the system-folder lookup: a table giving the source of
 * each kind's folder, plus the string rules for the boot folder and the system drive. The Windows
 * lookup calls SysFolderInfo to choose how to fetch a folder.
 */
#include "install/SysFolders.h"

#include <array>

namespace eapack {

namespace {

using S = TSysFolderSource;

// The index is the kind number, so the order must match the sf constants 0 to 44; entries with an
// empty value name take their folder from an API call instead of the registry.
constexpr std::array<TSysFolderInfo, 45> kKinds = {{
    {S::UserShell, "Desktop"},
    {S::UserShell, "Start Menu"},
    {S::UserShell, "Programs"},
    {S::UserShell, "Startup"},
    {S::UserShell, "Personal"},
    {S::UserShell, "My Pictures"},
    {S::UserShell, "My Music"},
    {S::UserShell, "My Video"},
    {S::UserShell, "AppData"},
    {S::UserShell, "Fonts"},
    {S::UserShell, "SendTo"},
    {S::UserShell, "Recent"},
    {S::UserShell, "Favorites"},
    {S::UserShell, "Cache"},
    {S::UserShell, "Cookies"},
    {S::UserShell, "History"},
    {S::UserShell, "NetHood"},
    {S::UserShell, "PrintHood"},
    {S::UserShell, "Templates"},
    {S::UserShell, "Local AppData"},
    {S::UserShell, "Local Settings"},
    {S::UserShell, "CD Burning"},
    {S::UserShell, "Administrative Tools"},
    {S::WindowsFolder, ""},
    {S::SystemFolder, ""},
    {S::TempFolder, ""},
    {S::SystemDrive, ""},
    {S::BootFolder, "BootDir"},
    {S::MachineSetting, "ProgramFilesDir"},
    {S::MachineSetting, "CommonFilesDir"},
    {S::MachineSetting, "ConfigPath"},
    {S::MachineSetting, "DevicePath"},
    {S::MachineSetting, "MediaPath"},
    {S::MachineSetting, "WallPaperDir"},
    {S::CommonShell, "Common Administrative Tools"},
    {S::CommonShell, "Common AppData"},
    {S::CommonShell, "Common Desktop"},
    {S::CommonShell, "Common Documents"},
    {S::CommonShell, "Common Programs"},
    {S::CommonShell, "Common Start Menu"},
    {S::CommonShell, "Common Startup"},
    {S::CommonShell, "Common Templates"},
    {S::CommonShell, "CommonMusic"},
    {S::CommonShell, "CommonPictures"},
    {S::CommonShell, "CommonVideo"},
}};

} // namespace

TSysFolderInfo SysFolderInfo(TSysFolderKind kind) {
  // Only the low seven bits count: 130 (128 + 2) gives index 2, Programs, and indexes 45 to 127
  // get the default info, whose source is None.
  const unsigned index = kind & 0x7Fu;
  return index < kKinds.size() ? kKinds[index] : TSysFolderInfo{};
}

std::string BootFolderFromValue(const std::string &value, const TLeadBytes &leadBytes) {
  // Example: "" becomes "C:\" and then "C:"; "D:\" becomes "D:"; only one trailing backslash is
  // removed.
  std::string folder = value.empty() ? "C:\\" : value;
  if (EndsWithBackslash(folder, leadBytes))
    folder.pop_back();
  return folder;
}

// "C:\Windows\system32" gives "C:"; substr clamps, so a shorter string is returned whole.
std::string SystemDriveOf(const std::string &systemFolder) { return systemFolder.substr(0, 2); }

} // namespace eapack
