#pragma once
// Well-known Windows folders by kind number, and the placeholder table built from them.
#include <cstdint>
#include <string>

#include "install/Placeholders.h"

namespace eapack {

// A kind number 0 to 44; only the low seven bits of the byte count.
using TSysFolderKind = std::uint8_t;

enum : TSysFolderKind {
  sfDesktop = 0,
  sfStartMenu = 1,
  sfPrograms = 2,
  sfStartup = 3,
  sfPersonal = 4,
  sfMyPictures = 5,
  sfMyMusic = 6,
  sfMyVideo = 7,
  sfAppData = 8,
  sfFonts = 9,
  sfSendTo = 10,
  sfRecent = 11,
  sfFavorites = 12,
  sfCache = 13,
  sfCookies = 14,
  sfHistory = 15,
  sfNetHood = 16,
  sfPrintHood = 17,
  sfTemplates = 18,
  sfLocalAppData = 19,
  sfLocalSettings = 20,
  sfCDBurning = 21,
  sfAdminTools = 22,
  sfWindows = 23,
  sfSystem = 24,
  sfTemp = 25,
  sfSystemDrive = 26,
  sfBootDir = 27,
  sfProgramFiles = 28,
  sfCommonFiles = 29,
  sfConfigPath = 30,
  sfDevicePath = 31,
  sfMediaPath = 32,
  sfWallPaperDir = 33,
  sfCommonAdminTools = 34,
  sfCommonAppData = 35,
  sfCommonDesktop = 36,
  sfCommonDocuments = 37,
  sfCommonPrograms = 38,
  sfCommonStartMenu = 39,
  sfCommonStartup = 40,
  sfCommonTemplates = 41,
  sfCommonMusic = 42,
  sfCommonPictures = 43,
  sfCommonVideo = 44,
};

enum class TSysFolderSource {
  None,           // kinds 45 to 127: no folder
  UserShell,      // HKCU Shell Folders
  CommonShell,    // HKLM Shell Folders
  MachineSetting, // HKLM SOFTWARE\Microsoft\Windows\CurrentVersion, environment expanded
  WindowsFolder,
  SystemFolder,
  TempFolder,
  SystemDrive,
  BootFolder,
};

struct TSysFolderInfo {
  TSysFolderSource Source = TSysFolderSource::None;
  const char *ValueName = ""; // the registry value read, for registry sources
};

inline const char *const kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline const char *const kMachineSettingsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline const char *const kSetupKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup";

// Where the folder of a kind comes from (the low seven bits of the kind).
TSysFolderInfo SysFolderInfo(TSysFolderKind kind);

// The boot folder from the stored "BootDir" value: "C:\" when empty, then one trailing backslash
// removed.
std::string BootFolderFromValue(const std::string &value, const TLeadBytes &leadBytes = {});
// The drive of the system folder: its first two characters.
std::string SystemDriveOf(const std::string &systemFolder);

// --- Windows ---

// The folder of the kind, empty when it cannot be found; with `trailingDelimiter` a backslash is
// appended unless the result ends with one (so an empty result becomes "\"). Raises ERegistryError
// for a registry value that is not a string.
std::string GetSysFolder(TSysFolderKind kind, bool trailingDelimiter);
// The per-user VirtualStore location of a path (Local AppData + "\VirtualStore" + the path without
// its drive).
std::string VirtualStorePath(const std::string &path);
// Clears the table and fills it with {app}, {bootdir}, {windir}, {winsysdir}, {mydocuments},
// {desktop}, {temp}, {virtualstore} and {virtualstoreapp}, in this order.
void GetPlaceholders(TPlaceholders &table, const std::string &productName);
// The product's program folder (kind 28 + "\" + name) and Start-menu folder (kind 38 + "\" + name).
std::string ProgramFolder(const std::string &productName);
std::string StartMenuFolder(const std::string &productName);

} // namespace eapack
