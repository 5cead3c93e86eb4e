#include "wizard/TerminalsWin.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

std::vector<std::string> FindTerminalFolders(const std::string &root) {
  std::vector<std::string> folders;
  for (const std::wstring &name : ListSubfolders(root, kAttributeHidden | kAttributeSystem)) {
    // A folder that cannot be named exactly is left out, never taken for one of a similar name.
    const std::optional<std::string> folder = AnsiPath(AnsiToWide(root) + L"\\" + name);
    if (folder && HoldsTerminal(*folder))
      folders.push_back(*folder);
  }
  return folders;
}

std::vector<std::string> OriginTerminalFolders(const std::vector<TDataFolder> &dataFolders,
                                               const std::vector<std::string> &listed) {
  std::vector<std::u16string> known;
  for (const std::string &folder : listed) {
    const std::wstring wide = AnsiToWide(folder);
    known.emplace_back(wide.begin(), wide.end());
  }
  std::vector<std::string> folders;
  for (const TDataFolder &data : dataFolders) {
    std::u16string origin = data.Origin;
    while (origin.size() > 3 && (origin.back() == u'\\' || origin.back() == u'/'))
      origin.pop_back();
    if (std::any_of(known.begin(), known.end(),
                    [&](const std::u16string &folder) { return SameFolderPath(folder, origin); }))
      continue;
    known.push_back(origin);
    const std::wstring wide(origin.begin(), origin.end());
    const std::optional<std::string> folder = AnsiPath(wide);
    if (folder && HoldsTerminal(*folder))
      folders.push_back(*folder);
  }
  return folders;
}

std::vector<std::string> DiscoverTerminalFolders(const std::string &root) {
  std::vector<std::string> folders = FindTerminalFolders(root);
  for (std::string &folder : OriginTerminalFolders(ListDataFolders(), folders))
    folders.push_back(std::move(folder));
  return folders;
}

bool TerminalRunning() { return FindWindowW(kTerminalWindowClass, nullptr) != nullptr; }

bool HoldsTerminal(const std::string &folder) { return FileExists(folder + "\\terminal.exe"); }

} // namespace eapack
