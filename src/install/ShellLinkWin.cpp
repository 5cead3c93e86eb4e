#include <shlobj.h>
#include <shobjidl.h>

#include "install/ShellLink.h"
#include "platform/Com.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

void TShellLink::SaveToFile(const std::string &linkPath) const {
  const TComInit com;
  // The class id from the header's declaration: libuuid's CLSID_ShellLink brings every GUID it holds.
  TComPtr<IShellLinkW> link = CreateComObject<IShellLinkW>(__uuidof(ShellLink), "the shell's link object");
  // The setters' results are not examined: the link keeps what the shell took.
  link->SetArguments(Utf8ToWide(Arguments).c_str());
  link->SetShowCmd(ShowCommand);
  link->SetWorkingDirectory(Utf8ToWide(WorkingDirectory).c_str());
  link->SetPath(Utf8ToWide(Path).c_str());
  link->SetDescription(Utf8ToWide(Description).c_str());
  link->SetHotkey(Hotkey);
  link->SetIconLocation(Utf8ToWide(IconPath).c_str(), IconIndex);
  TComPtr<IPersistFile> file = link.Query<IPersistFile>();
  if (!file)
    throw EComError("The shell's link object cannot be saved to a file (no IPersistFile)", E_NOINTERFACE);
  // The whole path. A path longer than the shell takes makes no link rather than one at a cut-off
  // path.
  file->Save(Utf8ToWide(linkPath).c_str(), TRUE);
}

} // namespace eapack
