#pragma once
// Pictures: pixels from a decoded JPEG or from the program's resources, a control that shows one
// centred on a colour, and a flat button with a picture and text.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/UiResources.h"

namespace eapack {

class TJpegPicture;

inline constexpr int kHeaderPictureId = EAPACK_IDB_HEADER;        // 48 x 48, the page header's
inline constexpr int kAddFolderPictureId = EAPACK_IDB_ADD_FOLDER; // 16 x 16, the add-folder button's
// The same pictures drawn at twice the size, for screens at more than 100 %.
inline constexpr int kHeaderPicture2xId = EAPACK_IDB_HEADER_2X;
inline constexpr int kAddFolderPicture2xId = EAPACK_IDB_ADD_FOLDER_2X;

// Pixels with alpha, top row first, drawn blended onto a background colour.
class TImage {
public:
  TImage() = default;
  // An opaque picture; an empty one gives an empty image.
  static TImage FromJpeg(const TJpegPicture &picture);
  // A 32-bit bitmap resource of the program whose fourth byte is alpha (not premultiplied); raises
  // when the program has no such resource.
  static TImage FromResource(int id);
  // A picture of the program at the interface's scale: the resource drawn for 100 % (`id`) at
  // 100 % and below, else the one drawn at twice the size (`id2x`), each brought to the exact size
  // with a good filter.
  static TImage AtScale(int id, int id2x);

  bool Empty() const { return Pixels_.empty(); }
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  // The pixel at x, y as 0xAARRGGBB.
  std::uint32_t Pixel(int x, int y) const { return Pixels_[static_cast<std::size_t>(y) * Width_ + x]; }

  // The image at another size, with a good filter (Resample).
  TImage Resized(int width, int height) const;
  // The image at the interface's scale (Scaled): itself at 96 DPI.
  TImage AtInterfaceScale() const { return Resized(Scaled(Width_), Scaled(Height_)); }
  // The largest image of its shape that fits into `width` x `height`.
  TImage FittedInto(int width, int height) const;

  // Draws with the top-left corner at x, y; `greyed` for a disabled control.
  void Draw(HDC dc, int x, int y, COLORREF background, bool greyed = false) const;

private:
  std::vector<std::uint32_t> Pixels_; // 0xAARRGGBB, which is blue, green, red, alpha in memory
  int Width_ = 0;
  int Height_ = 0;
  bool Opaque_ = true;
};

// Shows an image centred on a solid colour that fills the control (a larger image is cut at the edges).
class TPicture : public TWindow {
public:
  TPicture(const TWindow &parent, int id, const TBounds &bounds, COLORREF background);
  void SetImage(TImage image);
  const TImage &Image() const { return Image_; }

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void Paint(HDC dc);

  TImage Image_;
  COLORREF Background_;
};

// A flat button: a picture and text on its parent's background, with a raised edge under the mouse and
// a sunken one while pressed.
class TFlatButton : public TButtonBase {
public:
  TFlatButton(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text, TImage picture);
  void SetPicture(TImage picture);

protected:
  bool DrawItem(const DRAWITEMSTRUCT &item, const TBackground &background) override;
  bool InterceptMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
  TImage Picture_;
  bool Hot_ = false;
};

} // namespace eapack
