#include "ui/RichViewer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <richedit.h>

#include "platform/Libraries.h"
#include "platform/OsError.h"
#include "platform/Unicode.h"
#include "ui/Theme.h"

namespace eapack {

namespace {

// Loads the newest rich-edit DLL there is, once; its window class stays registered while it is loaded.
const wchar_t *RichEditClass() {
  static std::optional<TSystemLibrary> library;
  static const wchar_t *className = nullptr;
  if (!className) {
    try {
      library.emplace("msftedit.dll");
      className = L"RICHEDIT50W";
    } catch (const EOSError &) {
      library.emplace("riched20.dll");
      className = L"RichEdit20W";
    }
  }
  return className;
}

struct TStreamSource {
  std::string Text;
  std::size_t Position;
};

DWORD CALLBACK ReadChunk(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG *got) {
  auto &source = *reinterpret_cast<TStreamSource *>(cookie);
  const std::size_t count =
      std::min(static_cast<std::size_t>(wanted > 0 ? wanted : 0), source.Text.size() - source.Position);
  std::memcpy(buffer, source.Text.data() + source.Position, count);
  source.Position += count;
  *got = static_cast<LONG>(count);
  return 0;
}

} // namespace

TRichViewer::TRichViewer(const TWindow &parent, int id, const TBounds &bounds) {
  CreateControl(parent, RichEditClass(),
                ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, id,
                bounds, L"", "rich-text viewer");
  SendMessageW(Raw(), EM_EXLIMITTEXT, 0, 0x7FFFFFFE); // documents may pass the default 32K
  if (Palette().Dark)
    SendMessageW(Raw(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(Palette().Window));
  ApplyThemeToControl(Raw());
}

void TRichViewer::ColourDefaultText() {
  // Text in the default colour (a plain document, or RTF without a colour of its own) takes the
  // theme's; colours a document gives itself stay.
  const auto length = static_cast<int>(SendMessageW(Raw(), WM_GETTEXTLENGTH, 0, 0));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  const auto isDefault = [&](int at) {
    SendMessageW(Raw(), EM_SETSEL, at, at + 1);
    SendMessageW(Raw(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return (format.dwEffects & CFE_AUTOCOLOR) != 0;
  };
  for (int start = 0; start < length;) {
    if (!isDefault(start)) {
      ++start;
      continue;
    }
    int end = start + 1;
    while (end < length && isDefault(end))
      ++end;
    CHARFORMAT2W colour{};
    colour.cbSize = sizeof colour;
    colour.dwMask = CFM_COLOR;
    colour.crTextColor = Palette().Text;
    SendMessageW(Raw(), EM_SETSEL, start, end);
    SendMessageW(Raw(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&colour));
    start = end;
  }
}

void TRichViewer::Load(const std::string &text) {
  const bool rtf = text.starts_with("{\\rtf");
  TStreamSource source{rtf ? text : std::string(), 0};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = &ReadChunk;
  if (rtf) {
    SendMessageW(Raw(), EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  } else {
    const std::wstring wide = Utf8ToWide(text);
    source.Text = std::string(reinterpret_cast<const char *>(wide.data()), wide.size() * sizeof(wchar_t));
    SendMessageW(Raw(), EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
  }
  // Plain text takes the viewer's font, and with it loses the formats of an earlier document. RTF
  // keeps its own: WM_SETFONT would reset it.
  if (!rtf)
    if (auto font = SendMessageW(GetParent(Raw()), WM_GETFONT, 0, 0))
      SendMessageW(Raw(), WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  if (Palette().Dark)
    ColourDefaultText();
  SendMessageW(Raw(), EM_SETSEL, 0, 0);
  SendMessageW(Raw(), WM_VSCROLL, SB_TOP, 0);
}

} // namespace eapack
