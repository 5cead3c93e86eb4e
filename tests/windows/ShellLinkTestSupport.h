#pragma once
// Reads a shell link back through the shell's own link object.
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "platform/Com.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack::test {

struct TLinkFields {
  std::string Path;
  std::string Target; // the path of the link's item list, empty without one
  std::string WorkingDirectory;
  std::string Arguments;
  std::string Description;
  std::string IconPath;
  int IconIndex = 0;
  int ShowCommand = 0;
  std::uint16_t Hotkey = 0;
};

// The fields of the link file, or nothing when the shell cannot load it.
inline std::optional<TLinkFields> ReadLink(const std::string &linkPath) {
  const TComInit com;
  TComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.ReceiveVoid())))
    return std::nullopt;
  TComPtr<IPersistFile> file = link.Query<IPersistFile>();
  if (!file || FAILED(file->Load(Utf8ToWide(linkPath).c_str(), STGM_READ)))
    return std::nullopt;
  TLinkFields fields;
  wchar_t text[1024];
  const int size = static_cast<int>(std::size(text));
  text[0] = 0;
  link->GetPath(text, size, nullptr, SLGP_RAWPATH);
  fields.Path = WideToUtf8(text);
  // The item the link points at, as the shell follows it (the stored path may be in the ANSI code page).
  LPITEMIDLIST item = nullptr;
  if (SUCCEEDED(link->GetIDList(&item)) && item) {
    if (SHGetPathFromIDListW(item, text))
      fields.Target = WideToUtf8(text);
    CoTaskMemFree(item);
  }
  text[0] = 0;
  link->GetWorkingDirectory(text, size);
  fields.WorkingDirectory = WideToUtf8(text);
  text[0] = 0;
  link->GetArguments(text, size);
  fields.Arguments = WideToUtf8(text);
  text[0] = 0;
  link->GetDescription(text, size);
  fields.Description = WideToUtf8(text);
  text[0] = 0;
  link->GetIconLocation(text, size, &fields.IconIndex);
  fields.IconPath = WideToUtf8(text);
  // Wine's link object does not load the show command; the file's header holds it at offset 60.
  TFileHandle handle(CreateFileW(Utf8ToWide(linkPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  std::uint8_t header[64] = {};
  DWORD got = 0;
  if (handle && ::ReadFile(handle.Raw(), header, sizeof header, &got, nullptr) && got == sizeof header)
    fields.ShowCommand = header[60] | header[61] << 8 | header[62] << 16 | header[63] << 24;
  WORD hotkey = 0;
  link->GetHotkey(&hotkey);
  fields.Hotkey = hotkey;
  return fields;
}

} // namespace eapack::test
