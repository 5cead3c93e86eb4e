/*
 * Implements the drawing surface on GDI. TGdiFonts creates one font handle per style combination
 * of a label font, only when that style is first asked for, and deletes them all when it goes.
 * TGdiCanvas selects those handles into a device context it borrows as the style changes. The
 * canvas saves the context's state when built and restores it when destroyed, so the font, colour,
 * background mode and alignment it sets do not stay on the caller's context. Colours pass through
 * ColorToRGB, which sends values whose top byte is all ones to the system colour table.
 */
#include "linklabel/UniCanvasWin.h"

#include <algorithm>
#include <climits>

namespace eapack {

namespace {

// The char16_t units are passed as wchar_t, which holds because wchar_t is a 16-bit UTF-16 unit on
// Windows.
const wchar_t *Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t *>(text.data()); }

// GDI takes lengths as int; longer strings are cut rather than wrapped around.
int Length(std::u16string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)); }

} // namespace

COLORREF ColorToRGB(TColor color) {
  // A top byte of 0xFF marks a system colour whose index is the low byte; for example 0xFF000005
  // asks GetSysColor for index 5. Any other value keeps only its low 24 bits.
  if ((color & 0xFF000000u) == 0xFF000000u)
    return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFFu;
}

TLabelFont LabelFontFromLogFont(const LOGFONTW &logFont, TColor color) {
  TLabelFont font;
  font.Name = reinterpret_cast<const char16_t *>(logFont.lfFaceName);
  font.Height = logFont.lfHeight;
  // Only weights from FW_BOLD upward count as bold; lighter weights such as semibold give no bold
  // flag.
  font.Style = static_cast<TFontStyles>(
      (logFont.lfWeight >= FW_BOLD ? fsBold : 0) | (logFont.lfItalic ? fsItalic : 0) |
      (logFont.lfUnderline ? fsUnderline : 0) | (logFont.lfStrikeOut ? fsStrikeOut : 0));
  font.Color = color;
  return font;
}

// ---- TGdiFonts

TGdiFonts::~TGdiFonts() {
  // A slot is null when its style was never asked for or its creation failed.
  for (HFONT handle : Handles_)
    if (handle)
      DeleteObject(handle);
}

HFONT TGdiFonts::Get(TFontStyles style) {
  // The low four bits of the style pick one of the 16 slots; style bits above them share a slot
  // with the style that lacks them.
  HFONT &handle = Handles_[style & 0x0F];
  if (!handle) {
    LOGFONTW logFont{};
    logFont.lfHeight = Font_.Height;
    logFont.lfWeight = (style & fsBold) ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = (style & fsItalic) ? TRUE : FALSE;
    logFont.lfUnderline = (style & fsUnderline) ? TRUE : FALSE;
    logFont.lfStrikeOut = (style & fsStrikeOut) ? TRUE : FALSE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = DEFAULT_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // At most LF_FACESIZE - 1 characters are copied; the zero-filled LOGFONTW supplies the
    // terminating zero.
    const std::size_t n = std::min<std::size_t>(Font_.Name.size(), LF_FACESIZE - 1);
    std::copy_n(Font_.Name.data(), n, reinterpret_cast<char16_t *>(logFont.lfFaceName));
    // When creation fails the slot stays null, so a later call tries again; the stock font
    // returned below is never cached and never deleted.
    handle = CreateFontIndirectW(&logFont);
    if (!handle) // the system's own font keeps the label drawing
      return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return handle;
}

// ---- TGdiCanvas

TGdiCanvas::TGdiCanvas(HDC dc, TGdiFonts &fonts)
    : Dc_(dc), Fonts_(fonts), Style_(fonts.Font().Style), Color_(fonts.Font().Color), SavedDc_(SaveDC(dc)) {
  // SaveDC ran in the initialiser list before these changes, so the destructor's RestoreDC undoes
  // all of them, the selected font included.
  SetBkMode(Dc_, TRANSPARENT);
  SelectObject(Dc_, Fonts_.Get(Style_));
  SetTextColor(Dc_, ColorToRGB(Color_));
  SetTextAlign(Dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

TGdiCanvas::~TGdiCanvas() {
  // SaveDC returns 0 when it fails; then there is nothing to restore.
  if (SavedDc_)
    RestoreDC(Dc_, SavedDc_);
}

void TGdiCanvas::SetFontStyle(TFontStyles style) {
  // An unchanged style skips the lookup and reselection; the colour setter has no such check.
  if (style == Style_)
    return;
  Style_ = style;
  SelectObject(Dc_, Fonts_.Get(style));
}

void TGdiCanvas::SetFontColor(TColor color) {
  Color_ = color;
  SetTextColor(Dc_, ColorToRGB(color));
}

TSize TGdiCanvas::TextExtent(std::u16string_view text) {
  SIZE size{};
  // When measuring fails the extent is 0 by 0.
  if (!GetTextExtentPoint32W(Dc_, Wide(text), Length(text), &size))
    return {};
  return {size.cx, size.cy};
}

void TGdiCanvas::TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) {
  // With no options and no spacing array, the glyphs are drawn with the transparent background
  // mode set in the constructor.
  ExtTextOutW(Dc_, x, y, 0, nullptr, Wide(text), static_cast<UINT>(Length(text)), nullptr);
}

void TGdiCanvas::FillRect(const TRect &rect, TColor color) {
  // A brush is made for each fill and deleted after it; when none can be made nothing is filled.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  if (!brush)
    return;
  const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FillRect(Dc_, &area, brush);
  DeleteObject(brush);
}

} // namespace eapack
