/*
 * Finds MetaTrader 4 terminal folders in two passes. The first takes the subfolders of a root that
 * hold terminal.exe; the second takes the installation folders named by the user's data folders,
 * skipping any already listed. DiscoverTerminalFolders joins the two in that order.
 * TerminalRunning and HoldsTerminal are single checks used elsewhere in the wizard.
 */
#include "wizard/TerminalsWin.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

std::vector<std::string> FindTerminalFolders(const std::string &root) {
  std::vector<std::string> folders;
  for (const std::string &name : ListSubfolders(root, kAttributeHidden | kAttributeSystem)) {
    std::string folder = root + "\\" + name;
    if (HoldsTerminal(folder))
      folders.push_back(std::move(folder));
  }
  return folders;
}

std::vector<std::string> OriginTerminalFolders(const std::vector<TDataFolder> &dataFolders,
                                               const std::vector<std::string> &listed) {
  // The listed folders are converted to UTF-16 so that SameFolderPath can compare them with the
  // origins.
  std::vector<std::u16string> known;
  for (const std::string &folder : listed) {
    const std::wstring wide = Utf8ToWide(folder);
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
    // Each origin is remembered whether or not it holds a terminal, so a folder named by several
    // data folders is checked only once.
    known.push_back(origin);
    std::string folder = WideToUtf8(std::wstring(origin.begin(), origin.end()));
    if (HoldsTerminal(folder))
      folders.push_back(std::move(folder));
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
