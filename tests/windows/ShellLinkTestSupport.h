#pragma once
// Reads a shell link back through the shell's own link object.
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Com.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack::test {

struct TLinkFields {
  std::string Path;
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
  TComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.ReceiveVoid())))
    return std::nullopt;
  TComPtr<IPersistFile> file = link.Query<IPersistFile>();
  if (!file || FAILED(file->Load(Utf8ToWide(linkPath).c_str(), STGM_READ)))
    return std::nullopt;
  TLinkFields fields;
  char text[1024];
  text[0] = 0;
  link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
  fields.Path = text;
  text[0] = 0;
  link->GetWorkingDirectory(text, sizeof text);
  fields.WorkingDirectory = text;
  text[0] = 0;
  link->GetArguments(text, sizeof text);
  fields.Arguments = text;
  text[0] = 0;
  link->GetDescription(text, sizeof text);
  fields.Description = text;
  text[0] = 0;
  link->GetIconLocation(text, sizeof text, &fields.IconIndex);
  fields.IconPath = text;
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
