/*
 * Holds pictures as arrays of 32-bit 0xAARRGGBB pixels (TImage), stored top row first, which is
 * the byte order SetDIBitsToDevice reads. Images are loaded from JPEG pictures or 32-bit bitmap
 * resources, resampled to the interface's scale, and drawn with their alpha blended against one
 * solid background colour. TPicture is a window of its own class that paints one image centred on
 * its background. TFlatButton is an owner-drawn button with the picture left of its text, a raised
 * edge while the mouse is over it and a sunken edge while it is pressed.
 */
#include "ui/Pictures.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <commctrl.h>

#include "core/Resample.h"
#include "package/JpegPicture.h"
#include "platform/OsError.h"
#include "ui/Theme.h"

namespace eapack {

namespace {

const wchar_t kPictureClass[] = L"EapackPicture";
constexpr int kMaxResourceSide = 1024;

// Mixes the pixel over `background` by its alpha, rounding to nearest with +127; e.g. alpha 128,
// over 255, under 0 gives (32640 + 127) / 255 = 128. The alpha byte of the result is 0. Greyed
// pixels take a weighted grey first (pure red 255 gives 76), with half the alpha.
std::uint32_t Blend(std::uint32_t pixel, COLORREF background, bool greyed) {
  std::uint32_t alpha = pixel >> 24;
  std::uint32_t red = pixel >> 16 & 0xFF;
  std::uint32_t green = pixel >> 8 & 0xFF;
  std::uint32_t blue = pixel & 0xFF;
  if (greyed) { // a faded grey, as the system shows disabled pictures
    red = green = blue = (red * 30 + green * 59 + blue * 11) / 100;
    alpha /= 2;
  }
  const auto mix = [alpha](std::uint32_t over, std::uint32_t under) {
    return (over * alpha + under * (255 - alpha) + 127) / 255;
  };
  return mix(red, GetRValue(background)) << 16 | mix(green, GetGValue(background)) << 8 |
         mix(blue, GetBValue(background));
}

} // namespace

// ---- TImage ----

TImage TImage::FromJpeg(const TJpegPicture &picture) {
  TImage image;
  if (picture.Empty())
    return image;
  image.Width_ = picture.Width();
  image.Height_ = picture.Height();
  const auto &rgb = picture.Pixels();
  // The JPEG gives three bytes per pixel in red, green, blue order; each pixel becomes fully
  // opaque.
  image.Pixels_.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < image.Pixels_.size(); ++i)
    image.Pixels_[i] =
        0xFF000000u | std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return image;
}

TImage TImage::FromResource(int id) {
  HMODULE module = GetModuleHandleW(nullptr);
  // The data of a bitmap resource starts with the BITMAPINFOHEADER; there is no file header.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2)); // RT_BITMAP
  if (!found)
    throw EOSError("Cannot find the picture resource " + std::to_string(id), GetLastError());
  const auto *data = static_cast<const std::uint8_t *>(LockResource(LoadResource(module, found)));
  const std::size_t size = SizeofResource(module, found);
  BITMAPINFOHEADER header{};
  if (!data || size < sizeof header)
    throw Exception("The picture resource " + std::to_string(id) + " is damaged");
  std::memcpy(&header, data, sizeof header);
  const int width = header.biWidth;
  const int height = std::abs(header.biHeight);
  // Pixels follow the header and biClrUsed four-byte colour entries; e.g. biSize 40 with no
  // colours gives offset 40.
  const std::size_t offset = header.biSize + std::size_t{header.biClrUsed} * 4;
  // Limiting each side to 1..1024 keeps 4 * width * height at 4 MiB at most, and the size check
  // makes sure every row lies inside the resource.
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || width <= 0 || width > kMaxResourceSide ||
      height == 0 || height > kMaxResourceSide || header.biSize < sizeof header ||
      size < offset + std::size_t{4} * width * height)
    throw Exception("The picture resource " + std::to_string(id) + " is not a 32-bit bitmap");

  TImage image;
  image.Width_ = width;
  image.Height_ = height;
  image.Pixels_.resize(static_cast<std::size_t>(width) * height);
  // A positive biHeight stores the bottom row first. Row r is copied to height-1-r; with height 3,
  // stored row 0 lands in row 2.
  const bool bottomUp = header.biHeight > 0;
  for (int row = 0; row < height; ++row)
    std::memcpy(&image.Pixels_[static_cast<std::size_t>(bottomUp ? height - 1 - row : row) * width],
                data + offset + std::size_t{4} * width * row, std::size_t{4} * width);
  // Opaque_ stays true only if every alpha byte is 0xFF, which lets Draw skip blending.
  for (std::uint32_t pixel : image.Pixels_)
    image.Opaque_ = image.Opaque_ && (pixel >> 24) == 0xFF;
  return image;
}

// At 96 DPI or less the normal picture is used. Above that, the double-size resource is resampled
// to the normal picture's scaled size; e.g. at 144 DPI a 16x16 picture becomes 24x24.
TImage TImage::AtScale(int id, int id2x) {
  if (InterfaceDpi() <= 96)
    return FromResource(id).AtInterfaceScale();
  const TImage normal = FromResource(id);
  return FromResource(id2x).Resized(Scaled(normal.Width()), Scaled(normal.Height()));
}

TImage TImage::Resized(int width, int height) const {
  // The same size returns a copy without resampling.
  if (width == Width_ && height == Height_)
    return *this;
  TImage image;
  image.Pixels_ = Resample(Pixels_, Width_, Height_, width, height);
  // An empty result from Resample leaves the image empty, with no size.
  if (!image.Pixels_.empty()) {
    image.Width_ = width;
    image.Height_ = height;
    image.Opaque_ = Opaque_;
  }
  return image;
}

TImage TImage::FittedInto(int width, int height) const {
  const TSize2 size = FitInside(Width_, Height_, width, height);
  return Resized(size.Width, size.Height);
}

void TImage::Draw(HDC dc, int x, int y, COLORREF background, bool greyed) const {
  if (Empty())
    return;
  const std::uint32_t *bits = Pixels_.data();
  std::vector<std::uint32_t> blended;
  // Transparent or greyed images are blended into a temporary copy, so what reaches the device is
  // opaque against `background`.
  if (!Opaque_ || greyed) {
    blended.resize(Pixels_.size());
    for (std::size_t i = 0; i < Pixels_.size(); ++i)
      blended[i] = Blend(Pixels_[i], background, greyed);
    bits = blended.data();
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = Width_;
  // A negative height marks a top-down bitmap, matching the order of Pixels_.
  info.bmiHeader.biHeight = -Height_; // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(Width_), static_cast<DWORD>(Height_), 0, 0, 0,
                    static_cast<UINT>(Height_), bits, &info, DIB_RGB_COLORS);
}

// ---- TPicture ----

TPicture::TPicture(const TWindow &parent, int id, const TBounds &bounds, COLORREF background)
    : Background_(background) {
  RegisterOwnClass(kPictureClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
  CreateOwn(parent.Raw(), kPictureClass, WS_CHILD | WS_VISIBLE, 0, id, bounds, L"", "picture");
}

void TPicture::SetImage(TImage image) {
  Image_ = std::move(image);
  InvalidateRect(Raw(), nullptr, FALSE);
}

void TPicture::Paint(HDC dc) {
  RECT client{};
  GetClientRect(Raw(), &client);
  SetDCBrushColor(dc, Background_);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  // Centred in the client area; an image larger than the client gets negative offsets and is
  // clipped on both sides.
  Image_.Draw(dc, (client.right - Image_.Width()) / 2, (client.bottom - Image_.Height()) / 2, Background_);
}

LRESULT TPicture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ERASEBKGND:
    // Skipping the erase avoids flicker, since Paint fills the whole client area.
    return 1; // the paint covers everything
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    if (HDC dc = BeginPaint(Raw(), &paint)) {
      Paint(dc);
      EndPaint(Raw(), &paint);
    }
    return 0;
  }
  // Paints into the DC the sender supplies instead of the window's own.
  case WM_PRINTCLIENT:
    Paint(reinterpret_cast<HDC>(wParam));
    return 0;
  default:
    return Default(message, wParam, lParam);
  }
}

// ---- TFlatButton ----

TFlatButton::TFlatButton(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text,
                         TImage picture)
    : Picture_(std::move(picture)) {
  // BS_OWNERDRAW makes the button ask for WM_DRAWITEM, which DrawItem answers.
  CreateControl(parent, WC_BUTTONW, BS_OWNERDRAW | WS_TABSTOP, 0, id, bounds, text, "button");
}

void TFlatButton::SetPicture(TImage picture) {
  Picture_ = std::move(picture);
  InvalidateRect(Raw(), nullptr, TRUE);
}

bool TFlatButton::DrawItem(const DRAWITEMSTRUCT &item, const TBackground &background) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  FillRect(dc, &rect, background.Brush);
  if (pressed)
    DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
  else if (Hot_ && !disabled)
    DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);

  // While the button is pressed, its picture and text move one pixel right and down.
  const int shift = pressed ? 1 : 0;
  const int pictureLeft = rect.left + 6 + shift;
  Picture_.Draw(dc, pictureLeft, rect.top + (rect.bottom - rect.top - Picture_.Height()) / 2 + shift,
                background.Colour, disabled);

  const std::wstring text = Text();
  // Text starts 4 pixels right of the picture, which itself sits 6 pixels from the left edge.
  RECT textRect{pictureLeft + Picture_.Width() + 4, rect.top + shift, rect.right - 4, rect.bottom + shift};
  auto font = reinterpret_cast<HFONT>(SendMessageW(Raw(), WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? Palette().GreyText : Palette().Text);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | ((item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
  if (oldFont)
    SelectObject(dc, oldFont);

  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    InflateRect(&rect, -3, -3);
    DrawFocusRect(dc, &rect);
  }
  return true;
}

bool TFlatButton::InterceptMessage(UINT message, WPARAM, LPARAM, LRESULT &) {
  // The first move sets Hot_ and asks for a single WM_MOUSELEAVE. Clearing Hot_ on leave lets the
  // next move request tracking again.
  if (message == WM_MOUSEMOVE && !Hot_) {
    Hot_ = true;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Raw(), 0};
    TrackMouseEvent(&track);
    InvalidateRect(Raw(), nullptr, FALSE);
  } else if (message == WM_MOUSELEAVE && Hot_) {
    Hot_ = false;
    InvalidateRect(Raw(), nullptr, FALSE);
  }
  // Returning false lets the button's default handling still run.
  return false; // the button goes on with the message
}

} // namespace eapack
