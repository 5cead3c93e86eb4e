#include "ui/Gdi.h"

#include <cwchar>

#include "platform/OsError.h"
#include "platform/Unicode.h"

namespace eapack {

TFont::TFont(const std::wstring &face, int height, bool bold) {
  LOGFONTW logFont{};
  logFont.lfHeight = -height; // negative: the character height, as the layout gives it
  logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  wcsncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  Handle_.Reset(CreateFontIndirectW(&logFont));
  if (!Handle_)
    throw EOSError("Cannot create the font " + Quoted(WideToUtf8(face)), GetLastError());
}

TSolidBrush::TSolidBrush(COLORREF colour) : Handle_(CreateSolidBrush(colour)), Colour_(colour) {
  if (!Handle_)
    throw EOSError("Cannot create a brush", GetLastError());
}

} // namespace eapack
