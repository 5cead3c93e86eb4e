#include <shlobj.h>
#include <shobjidl.h>

#include "install/ShellLink.h"
#include "platform/Com.h"
#include "platform/Win.h"

namespace eapack {

void TShellLink::SaveToFile(const std::string &linkPath) const {
  const TComInit com;
  // The class id from the header's declaration: libuuid's CLSID_ShellLink brings every GUID it holds.
  TComPtr<IShellLinkA> link = CreateComObject<IShellLinkA>(__uuidof(ShellLink), "the shell's link object");
  // The setters' results are not examined: the link keeps what the shell took.
  link->SetArguments(Arguments.c_str());
  link->SetShowCmd(ShowCommand);
  link->SetWorkingDirectory(WorkingDirectory.c_str());
  link->SetPath(Path.c_str());
  link->SetDescription(Description.c_str());
  link->SetHotkey(Hotkey);
  link->SetIconLocation(IconPath.c_str(), IconIndex);
  TComPtr<IPersistFile> file = link.Query<IPersistFile>();
  if (!file)
    throw EComError("The shell's link object cannot be saved to a file (no IPersistFile)", E_NOINTERFACE);
  // The whole path, converted with precomposed characters. A path longer than the shell takes
  // makes no link rather than one at a cut-off path.
  std::wstring name;
  if (!linkPath.empty()) {
    const int size = static_cast<int>(linkPath.size());
    const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, linkPath.data(), size, nullptr, 0);
    name.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, linkPath.data(), size, name.data(), n);
  }
  file->Save(name.c_str(), TRUE);
}

} // namespace eapack
