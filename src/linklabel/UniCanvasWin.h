#pragma once
#include <array>

#include "linklabel/UniCanvas.h"
#include "linklabel/UniLinkLabel.h"
#include "platform/Win.h"

namespace eapack {

// A plain colour for GDI: system colours are looked up, placeholders and other flags are dropped.
COLORREF ColorToRGB(TColor color);
TLabelFont LabelFontFromLogFont(const LOGFONTW &logFont, TColor color);

// The GDI fonts of one label font in each style set, made when first asked for.
class TGdiFonts {
public:
  explicit TGdiFonts(const TLabelFont &font) : Font_(font) {}
  TGdiFonts(const TGdiFonts &) = delete;
  TGdiFonts &operator=(const TGdiFonts &) = delete;
  ~TGdiFonts();

  const TLabelFont &Font() const { return Font_; }
  HFONT Get(TFontStyles style);

private:
  TLabelFont Font_;
  std::array<HFONT, 16> Handles_{};
};

// A canvas over a device context that it does not own: whole UTF-16 strings measured and drawn with
// the system's text functions, with a transparent background. Restores the context when it goes.
class TGdiCanvas : public ICanvas {
public:
  TGdiCanvas(HDC dc, TGdiFonts &fonts);
  TGdiCanvas(const TGdiCanvas &) = delete;
  TGdiCanvas &operator=(const TGdiCanvas &) = delete;
  ~TGdiCanvas() override;

  TFontStyles GetFontStyle() const override { return Style_; }
  void SetFontStyle(TFontStyles style) override;
  TColor GetFontColor() const override { return Color_; }
  void SetFontColor(TColor color) override;
  TSize TextExtent(std::u16string_view text) override;
  void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) override;
  void FillRect(const TRect &rect, TColor color) override;

  HDC Dc() const { return Dc_; }

private:
  HDC Dc_;
  TGdiFonts &Fonts_;
  TFontStyles Style_;
  TColor Color_;
  int SavedDc_;
};

} // namespace eapack
