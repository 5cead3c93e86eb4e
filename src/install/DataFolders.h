#pragma once
// The data folders of MetaTrader 4 terminals. A terminal that may not write to its installation
// folder (one under Program Files, run with limited rights) keeps its MQL4 tree in a folder of the
// Windows user, %APPDATA%\MetaQuotes\Terminal\<id>, whose origin.txt holds the path of the
// installation folder. Only the listing of those folders needs Windows; reading origin.txt and
// matching its path to a terminal folder are portable.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eapack {

// The folder below %APPDATA% that holds the data folders, one per terminal the user ran.
inline constexpr const char *kDataFoldersRoot = "MetaQuotes\\Terminal";
inline constexpr const char *kOriginFileName = "origin.txt";

// Decodes text in the ANSI code page of the system.
using TAnsiDecoder = std::function<std::u16string(std::string_view)>;

// The installation folder that the bytes of an origin.txt name. The encoding comes from the
// byte-order mark: UTF-16 LE or BE, UTF-8; without one, NUL bytes mean UTF-16 (LE when the first
// NUL follows a character, BE when it leads), valid UTF-8 is UTF-8, anything else is decoded by
// `ansi`. The first line that is not blank counts, without the blanks around it. Nothing when that
// is no absolute path (a drive and "\", or "\\server") or holds a control character or a character
// that did not decode: an empty or damaged file names no folder.
std::optional<std::u16string> DecodeOrigin(std::string_view bytes, const TAnsiDecoder &ansi);

// True when both paths name the same folder as Windows compares paths: letter case does not count
// (the simple upper-case forms of Latin, Greek, Cyrillic and full-width Latin letters), nor do
// trailing backslashes, and "/" is a backslash.
bool SameFolderPath(std::u16string_view a, std::u16string_view b);

// A data folder with the installation folder its origin.txt names.
struct TDataFolder {
  std::string Folder;    // the data folder
  std::u16string Origin; // as DecodeOrigin gives it
};

// The first of `folders` whose origin is the terminal folder; nothing when none is.
const TDataFolder *FindDataFolder(const std::vector<TDataFolder> &folders, std::u16string_view terminal);

// --- Windows ---

// The data folders of the user the installer runs as: every folder below %APPDATA% (the kind 8
// folder) + "\MetaQuotes\Terminal" with an origin.txt that names a folder, in the order of their
// names. None when there is no such folder or it cannot be read.
std::vector<TDataFolder> ListDataFolders();

// The data folder of the terminal folder among `folders`; the terminal folder itself when it
// has none (a terminal in portable mode, or one that has not run yet).
std::string DataFolderOf(const std::string &terminal, const std::vector<TDataFolder> &folders);

} // namespace eapack
