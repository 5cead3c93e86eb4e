#pragma once
// Owners of the GDI objects the user interface makes, and its fonts.
#include <string>

#include "platform/Handles.h"
#include "platform/Win.h"

namespace eapack {

template <class T> struct TGdiObjectTraits {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};

using TFontHandle = TUniqueHandle<TGdiObjectTraits<HFONT>>;
using TBrushHandle = TUniqueHandle<TGdiObjectTraits<HBRUSH>>;

// The scale of the user interface: its dots per inch, 96 at 100 %. Sizes of the layout and the
// fonts are given for 96 and scaled by Scaled; the first call takes the screen's.
int InterfaceDpi();
void SetInterfaceDpi(int dpi);
// `value` at the interface's scale, rounded to the nearest pixel (halves away from zero).
int Scaled(int value);

inline const wchar_t *const kWindowFontFace = L"MS Sans Serif";
constexpr int kWindowFontHeight = 11;

// Makes the fonts of the user interface show every character of `sample` (the texts it is going to
// show): when the window's default font lacks one, the fonts made afterwards take, at their own size
// and weight, the installed face that lacks fewest (preferably none), so that Chinese or Arabic
// texts never show as boxes. A sample the default font shows in full changes nothing. Returns the
// face taken, empty when none is.
std::wstring ChooseInterfaceFace(const std::wstring &sample);
// The face of the window's default font: the one ChooseInterfaceFace took, else kWindowFontFace.
std::wstring WindowFontFace();
// The installed face that shows every character of `sample` (or lacks fewest), for a control whose
// contents come later (folder names); empty when the interface's font shows them all.
std::wstring FallbackFace(const std::wstring &sample);

// A font of the user interface. Controls do not own the font they are given: it must outlive them
// or be replaced first.
class TFont {
public:
  // `height` is the character height in pixels at 96 DPI (made at the interface's scale), internal
  // leading excluded. The face chosen with
  // ChooseInterfaceFace replaces `face` unless `exactFace`.
  TFont(const std::wstring &face, int height, bool bold = false, bool exactFace = false);

  // The window's default: "MS Sans Serif", 11 pixels.
  static TFont WindowDefault() { return TFont(kWindowFontFace, kWindowFontHeight); }
  // The welcome and finish headings: "Arial", 21 pixels.
  static TFont Heading() { return TFont(L"Arial", 21); }
  // The page header titles: "Arial" bold, 16 pixels.
  static TFont HeaderTitle() { return TFont(L"Arial", 16, true); }

  HFONT Raw() const { return Handle_.Raw(); }

private:
  TFontHandle Handle_;
};

// A solid brush with its colour.
class TSolidBrush {
public:
  explicit TSolidBrush(COLORREF colour);
  HBRUSH Raw() const { return Handle_.Raw(); }
  COLORREF Colour() const { return Colour_; }

private:
  TBrushHandle Handle_;
  COLORREF Colour_;
};

} // namespace eapack
