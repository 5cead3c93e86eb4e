#pragma once
// Pictures at another size, in two passes (across, then down): a picture made smaller averages the
// source pixels each new pixel covers, by how much it covers them; one made larger is interpolated
// linearly between the nearest source pixels. Pixels are 0xAARRGGBB, alpha not premultiplied; colours are
// weighted by their alpha, so that the colour of transparent pixels never bleeds into their neighbours.
#include <cstdint>
#include <vector>

namespace eapack {

// The picture of `width` x `height` pixels (row after row, top first) at `toWidth` x `toHeight`.
// Empty for an empty picture or size.
std::vector<std::uint32_t> Resample(const std::vector<std::uint32_t> &pixels, int width, int height,
                                    int toWidth, int toHeight);

// The largest size of the shape of `width` x `height` that fits into `boxWidth` x `boxHeight`
// (at least one pixel each way).
struct TSize2 {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize2 &) const = default;
};
TSize2 FitInside(int width, int height, int boxWidth, int boxHeight);

} // namespace eapack
