#pragma once
// The uninstaller: Uninstall.exe in the program folder, its entry in the Windows list of installed
// programs and its Start-menu shortcut.
#include <bitset>
#include <optional>
#include <string>
#include <vector>

namespace eapack {

class TPvInstall;
class TRunReport;
struct TInstalledItem;

// The key of the Windows list of installed programs, below HKEY_LOCAL_MACHINE.
inline const char *const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The product's own key below kUninstallKey. Nothing for a name that would name another key: an
// empty name (the list itself) or one with a backslash (a key elsewhere in the list, or the list).
// `leadBytes` are the lead bytes of the ANSI code page's double-byte characters.
std::optional<std::string> UninstallKeyPath(const std::string &productName,
                                            const std::bitset<256> &leadBytes = {});

// The command line that removes the product: the uninstaller's path in double quotes, so that a
// path with blanks names one program.
std::string UninstallCommand(const std::string &executablePath);

// --- Windows ---

// Writes executablePath (a copy of the program part of install.FileName followed by the uninstall
// data of `items` and `roots`) through a temporary file beside it, enters the product in the list of
// installed programs and writes the uninstaller's shortcut at linkPath, which is added to `items`
// first. An installer with a signed uninstaller writes that program instead and the uninstall data
// into the data file beside it (UninstallDataPath). Reports its steps through `report`; an
// uninstaller that cannot be written is a diagnostic.
void CreateUninstaller(const TPvInstall &install, TRunReport &report, std::vector<TInstalledItem> &items,
                       const std::vector<std::string> &roots, const std::string &executablePath,
                       const std::string &linkPath);

// Enters the product in the list of installed programs: DisplayName, UninstallString (quoted),
// DisplayIcon, QuietUninstallString (quoted, then " /S") and, when there is one, Publisher. Writes
// nothing for a product name that UninstallKeyPath refuses; false then. Raises ERegistryError when
// the key cannot be opened or a value cannot be written.
bool RegisterUninstaller(const std::string &productName, const std::string &executablePath,
                         const std::string &publisher = {});

} // namespace eapack
