#pragma once
// MetaTrader 4 terminals on this machine: their folders under the program-files folder and those
// their data folders name, and whether one runs.
#include <string>
#include <vector>

#include "install/DataFolders.h"

namespace eapack {

// The class of a MetaTrader 4 terminal's main window.
inline const wchar_t *const kTerminalWindowClass = L"MetaQuotes::MetaTrader::4.00";

// The direct subfolders of `root` (no trailing backslash) that hold a terminal.exe, as
// root + "\" + name, in the file system's order. Hidden and system folders are passed over; a root
// that does not exist or cannot be read gives none.
std::vector<std::string> FindTerminalFolders(const std::string &root);

// The installation folders that the data folders name and `listed` lacks, in the order of the data
// folders, each once and without trailing backslashes: those that hold a terminal.exe (a MetaTrader 5
// folder holds terminal64.exe only).
std::vector<std::string> OriginTerminalFolders(const std::vector<TDataFolder> &dataFolders,
                                               const std::vector<std::string> &listed);

// The terminal folders of this machine: those under `root` (FindTerminalFolders), then those that
// the user's data folders name (terminals installed elsewhere, such as "D:\Brokers\MT4").
std::vector<std::string> DiscoverTerminalFolders(const std::string &root);

// True while a top-level window of the terminal's class exists.
bool TerminalRunning();

// True when the folder holds a terminal.exe.
bool HoldsTerminal(const std::string &folder);

} // namespace eapack
