/*
 * A fake ICanvas for layout tests. It measures text with fixed widths and logs each TextExtent,
 * TextOut and FillRect call, with the font style and colour in force when text is drawn, so that
 * tests can compare the calls to expected values. ClearLog empties all three logs between steps.
 */
#pragma once
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "linklabel/UniCanvas.h"

namespace eapack::test {

// A canvas with fixed metrics that records what it is asked: every character is 10 pixels wide
// (12 in bold), a space 5 (6 in bold), every string 16 pixels high.
class TFakeCanvas : public ICanvas {
public:
  struct TDraw {
    std::int32_t X;
    std::int32_t Y;
    std::u16string Text;
    TFontStyles Style;
    TColor Color;
    friend bool operator==(const TDraw &, const TDraw &) = default;
    // Lets gtest print a TDraw in failure messages; characters outside ASCII show as '?'.
    friend void PrintTo(const TDraw &draw, std::ostream *out) {
      *out << "(" << draw.X << ", " << draw.Y << ", \"";
      for (char16_t c : draw.Text)
        *out << (c < 128 ? static_cast<char>(c) : '?');
      *out << "\", style " << int(draw.Style) << ", colour " << std::hex << draw.Color << std::dec << ")";
    }
  };

  static constexpr std::int32_t kHeight = 16;

  // Example: u"a b" in bold is 12 + 6 + 12 = 30. The sum is kept in 64 bits and capped at
  // INT32_MAX.
  static std::int32_t WidthOf(std::u16string_view text, TFontStyles style) {
    std::int64_t width = 0;
    for (char16_t c : text)
      width += c == u' ' ? ((style & fsBold) ? 6 : 5) : ((style & fsBold) ? 12 : 10);
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
  }

  TFontStyles GetFontStyle() const override { return Style; }
  void SetFontStyle(TFontStyles style) override { Style = style; }
  TColor GetFontColor() const override { return Color; }
  void SetFontColor(TColor color) override { Color = color; }
  TSize TextExtent(std::u16string_view text) override {
    // Each measured string is logged, so tests can check what layout measured and how often.
    Measured.emplace_back(text);
    return {WidthOf(text, Style), kHeight};
  }
  void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) override {
    // Records the style and colour in force at the call, not only the text.
    Draws.push_back({x, y, std::u16string(text), Style, Color});
  }
  void FillRect(const TRect &rect, TColor color) override { Fills.push_back({rect, color}); }

  void ClearLog() {
    Measured.clear();
    Draws.clear();
    Fills.clear();
  }

  TFontStyles Style = 0;
  TColor Color = clBlack;
  std::vector<std::u16string> Measured;
  std::vector<TDraw> Draws;
  std::vector<std::pair<TRect, TColor>> Fills;
};

} // namespace eapack::test
