#pragma once
#include <string_view>

#include "linklabel/UniLinkTools.h"

namespace eapack {

// What layout and rendering need from a drawing surface: a current font whose style and colour can
// be set, measuring of whole strings in it, and drawing of strings with a transparent background.
class ICanvas {
public:
  virtual ~ICanvas() = default;

  virtual TFontStyles GetFontStyle() const = 0;
  virtual void SetFontStyle(TFontStyles style) = 0;
  virtual TColor GetFontColor() const = 0;
  virtual void SetFontColor(TColor color) = 0;
  // Width and height of the string in the current font.
  virtual TSize TextExtent(std::u16string_view text) = 0;
  // Draws the string with its top-left corner at (x, y); the background between glyphs stays.
  virtual void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) = 0;
  virtual void FillRect(const TRect &rect, TColor color) = 0;

  std::int32_t TextWidth(std::u16string_view text) { return TextExtent(text).Width; }
  std::int32_t TextHeight(std::u16string_view text) { return TextExtent(text).Height; }
};

} // namespace eapack
