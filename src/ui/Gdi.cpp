#include "ui/Gdi.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/OsError.h"
#include "platform/Unicode.h"

namespace eapack {

namespace {

// The face that replaces the fonts' own; empty: their own.
std::wstring &InterfaceFace() {
  static std::wstring face;
  return face;
}

// The characters of `text` (blanks and controls aside) for which the font selected into `dc` has no
// glyph, and the first of them (0 when there is none).
struct TMissing {
  int Count = 0;
  wchar_t First = 0;
};
TMissing MissingGlyphs(HDC dc, const std::wstring &text) {
  const int n = static_cast<int>(text.size());
  std::vector<WORD> glyphs(text.size() + 1);
  if (GetGlyphIndicesW(dc, text.c_str(), n, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return {n, 0};
  TMissing missing;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (glyphs[i] == 0xFFFF && text[i] > L' ') {
      if (missing.Count++ == 0)
        missing.First = text[i];
    }
  return missing;
}

// The character set whose fonts are likely to have `c`; DEFAULT_CHARSET when no narrower one fits.
BYTE CharsetOf(wchar_t c) {
  if (c >= 0x0370 && c <= 0x03FF)
    return GREEK_CHARSET;
  if (c >= 0x0400 && c <= 0x052F)
    return RUSSIAN_CHARSET;
  if (c >= 0x0590 && c <= 0x05FF)
    return HEBREW_CHARSET;
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFEFF))
    return ARABIC_CHARSET;
  if (c >= 0x0E00 && c <= 0x0E7F)
    return THAI_CHARSET;
  if (c >= 0x3040 && c <= 0x30FF)
    return SHIFTJIS_CHARSET;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF))
    return HANGUL_CHARSET;
  if ((c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x9FFF) ||
      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
    return GB2312_CHARSET;
  return DEFAULT_CHARSET;
}

int CALLBACK CollectFace(const LOGFONTW *font, const TEXTMETRICW *, DWORD type, LPARAM faces) {
  auto &names = *reinterpret_cast<std::vector<std::wstring> *>(faces);
  // TrueType faces only, and not the vertical ("@") ones.
  if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != L'@' &&
      std::find(names.begin(), names.end(), font->lfFaceName) == names.end())
    names.emplace_back(font->lfFaceName);
  return 1;
}

LOGFONTW LogFontOf(const std::wstring &face, int height, bool bold) {
  LOGFONTW logFont{};
  logFont.lfHeight = -height; // negative: the character height, as the layout gives it
  logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  wcsncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return logFont;
}

int &Dpi() {
  static int dpi = 0;
  return dpi;
}

} // namespace

int InterfaceDpi() {
  if (Dpi() == 0) {
    const HDC screen = GetDC(nullptr);
    Dpi() = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
      ReleaseDC(nullptr, screen);
    if (Dpi() <= 0)
      Dpi() = 96;
  }
  return Dpi();
}

void SetInterfaceDpi(int dpi) { Dpi() = dpi > 0 ? dpi : 96; }

int Scaled(int value) { return MulDiv(value, InterfaceDpi(), 96); }

std::wstring FallbackFace(const std::wstring &sample) {
  std::wstring chosen;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc)
    return {};
  const LOGFONTW baseFont =
      LogFontOf(InterfaceFace().empty() ? kWindowFontFace : InterfaceFace(), kWindowFontHeight, false);
  const TFontHandle base(CreateFontIndirectW(&baseFont));
  const HGDIOBJ old = SelectObject(dc, base.Raw());
  const TMissing lacking = MissingGlyphs(dc, sample);
  int fewest = lacking.Count;
  if (fewest > 0) {
    // The usual interface faces of the scripts first, then those the system lists for the script of
    // the first missing character, then all.
    std::vector<std::wstring> faces = {L"Segoe UI", L"Tahoma",    L"Microsoft YaHei UI", L"Microsoft YaHei",
                                       L"SimSun",   L"Meiryo UI", L"MS UI Gothic",       L"Malgun Gothic"};
    for (const BYTE set : {CharsetOf(lacking.First), static_cast<BYTE>(DEFAULT_CHARSET)}) {
      LOGFONTW query{};
      query.lfCharSet = set;
      EnumFontFamiliesExW(dc, &query, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    }
    for (const std::wstring &face : faces) {
      const LOGFONTW logFont = LogFontOf(face, kWindowFontHeight, false);
      const TFontHandle font(CreateFontIndirectW(&logFont));
      if (!font)
        continue;
      SelectObject(dc, font.Raw());
      // A face that is not installed comes back as another: passed over.
      wchar_t got[LF_FACESIZE] = L"";
      GetTextFaceW(dc, LF_FACESIZE, got);
      const int missing = lstrcmpiW(got, face.c_str()) == 0 ? MissingGlyphs(dc, sample).Count : fewest;
      SelectObject(dc, base.Raw());
      if (missing < fewest) {
        fewest = missing;
        chosen = face;
        if (missing == 0)
          break;
      }
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return chosen;
}

std::wstring WindowFontFace() { return InterfaceFace().empty() ? kWindowFontFace : InterfaceFace(); }

std::wstring ChooseInterfaceFace(const std::wstring &sample) {
  InterfaceFace().clear();
  InterfaceFace() = FallbackFace(sample);
  return InterfaceFace();
}

TFont::TFont(const std::wstring &face, int height, bool bold, bool exactFace) {
  const LOGFONTW logFont =
      LogFontOf(exactFace || InterfaceFace().empty() ? face : InterfaceFace(), Scaled(height), bold);
  Handle_.Reset(CreateFontIndirectW(&logFont));
  if (!Handle_)
    throw EOSError("Cannot create the font " + Quoted(WideToUtf8(face)), GetLastError());
}

TSolidBrush::TSolidBrush(COLORREF colour) : Handle_(CreateSolidBrush(colour)), Colour_(colour) {
  if (!Handle_)
    throw EOSError("Cannot create a brush", GetLastError());
}

} // namespace eapack
