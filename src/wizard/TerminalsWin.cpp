#include "wizard/TerminalsWin.h"

#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

std::vector<std::string> FindTerminalFolders(const std::string &root) {
  std::vector<std::string> folders;
  WIN32_FIND_DATAW entry;
  TFindHandle find(FindFirstFileExW(AnsiToWide(root + "\\*.*").c_str(), FindExInfoBasic, &entry,
                                    FindExSearchLimitToDirectories, nullptr, 0));
  if (!find)
    return folders;
  do {
    const DWORD attributes = entry.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
      continue;
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..")
      continue;
    const std::string folder = root + "\\" + WideToAnsi(name);
    if (HoldsTerminal(folder))
      folders.push_back(folder);
  } while (FindNextFileW(find.Raw(), &entry));
  return folders;
}

bool TerminalRunning() { return FindWindowW(kTerminalWindowClass, nullptr) != nullptr; }

bool HoldsTerminal(const std::string &folder) { return FileExists(folder + "\\terminal.exe"); }

} // namespace eapack
