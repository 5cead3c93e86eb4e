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

// A font of the user interface. Controls do not own the font they are given: it must outlive them
// or be replaced first.
class TFont {
public:
  // `height` is the character height in pixels, internal leading excluded.
  TFont(const std::wstring &face, int height, bool bold = false);

  // The window's default: "MS Sans Serif", 11 pixels.
  static TFont WindowDefault() { return TFont(L"MS Sans Serif", 11); }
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
