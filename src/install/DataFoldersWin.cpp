#include <algorithm>

#include "core/AnsiText.h"
#include "core/Utf.h"
#include "install/DataFolders.h"
#include "install/SysFolders.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// An origin.txt holds one path; more than this is no origin file, and its first line still counts.
constexpr std::int64_t kMaxOriginSize = 64 * 1024;

std::u16string Utf16Of(const std::wstring &wide) { return std::u16string(wide.begin(), wide.end()); }

std::optional<std::u16string> ReadOrigin(const std::string &path) {
  try {
    TWinFile file(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
    std::string bytes(static_cast<std::size_t>(kMaxOriginSize), '\0');
    bytes.resize(static_cast<std::size_t>(file.Read(bytes.data(), kMaxOriginSize)));
    return DecodeOrigin(bytes, [](std::string_view ansi) { return Utf16Of(Utf8ToWide(AnsiToUtf8(ansi))); });
  } catch (const EFileError &) {
    return std::nullopt; // missing, or held by someone who shares it with nobody
  }
}

} // namespace

std::vector<TDataFolder> ListDataFolders() {
  std::vector<TDataFolder> folders;
  const std::string appData = GetSysFolder(sfAppData, false);
  if (appData.empty())
    return folders;
  const std::string root = IncludeTrailingBackslash(appData) + kDataFoldersRoot;
  std::vector<std::string> names = ListSubfolders(root); // hidden and system folders too
  std::sort(names.begin(), names.end());                 // the file system's order is its own
  for (const std::string &name : names) {
    const std::string folder = root + "\\" + name;
    if (std::optional<std::u16string> origin = ReadOrigin(folder + "\\" + kOriginFileName))
      folders.push_back({folder, std::move(*origin)});
  }
  return folders;
}

std::string DataFolderOf(const std::string &terminal, const std::vector<TDataFolder> &folders) {
  const TDataFolder *found = FindDataFolder(folders, Utf16Of(Utf8ToWide(terminal)));
  return found ? found->Folder : terminal;
}

} // namespace eapack
