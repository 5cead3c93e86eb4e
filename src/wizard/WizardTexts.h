#pragma once
// The texts the wizard form composes: captions, the version label, the ready page's summary, the
// target of a clicked link, the name of the temporary copy of the executable.
//
// User-interface texts are UTF-16, as GetText gives them. The engine's strings (the product name,
// the terminal folders, the program-files folder) are UTF-8, which the caller converts and passes in
// as UTF-16; numbers and texts are taken from the data object as they are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTimeStamp.h"

namespace eapack {

class TPvData;

// The file-name part of a path: what follows the last "\", "/" or ":".
std::u16string_view FileNamePart(std::u16string_view path);
// True for "Uninstall.exe" in any case of its ASCII letters: the program then runs as the
// uninstaller. Pass the file-name part only.
bool IsUninstallerName(std::u16string_view fileName);

// productName + " v" + major + "." + minor, the numbers in plain decimal: "Alpha v2.5".
std::u16string VersionLabel(std::u16string_view productName, std::int32_t major, std::int32_t minor);

// Button captions around their texts: "Next >>", "<< Prev", and the add button's " Add ...".
std::u16string NextCaption(std::u16string_view text);
std::u16string PrevCaption(std::u16string_view text);
std::u16string AddFolderCaption(std::u16string_view text);

// The indent of the ready summary's value lines: eight blanks.
inline constexpr std::u16string_view kSummaryIndent = u"        ";
// What leads a terminal's data folder in the ready summary, below its terminal folder; no words, so
// that no translation is needed.
inline constexpr std::u16string_view kDataFolderMark = u"  -> ";

// The lines of the ready page: program name and version (with build and release when they are
// above 0), the ticked terminal folders, the program folder and the Start-menu folder, each under
// its heading and separated by an empty line. Texts, version, build and release come from `data`;
// `programFilesFolder` is the program-files folder with its trailing backslash. `dataFolders` holds
// the data folder of each ticked folder (or fewer): one that is not empty and differs from its
// terminal folder follows it on a line of its own, kDataFolderMark after the indent.
std::vector<std::u16string> ReadySummary(const TPvData &data, std::u16string_view productName,
                                         const std::vector<std::u16string> &tickedFolders,
                                         std::u16string_view programFilesFolder,
                                         const std::vector<std::u16string> &dataFolders = {});
// The lines joined by CR LF (none after the last), as a multi-line text box takes them.
std::u16string JoinLines(const std::vector<std::u16string> &lines);

// The name of the executable's copy in the temporary folder: the stamp + ".dat".
std::string TempCopyName(const TDateTimeParts &time);

// What the shell opens for a link of the welcome text: "mailto:" + the text when it holds an "@",
// else the text unchanged.
std::u16string LinkTarget(std::u16string_view linkText);

} // namespace eapack
