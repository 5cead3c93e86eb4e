/*
 * Resizes a 0xAARRGGBB picture in two separable passes, and fits a shape into a box. Taps works
 * out, once per axis, which run of source pixels feeds each destination pixel and with what
 * weight. Resample applies the horizontal taps to every source row, writing into a buffer of
 * premultiplied floats. It then applies the vertical taps to that buffer, and only at the end
 * divides the colour back out by alpha and rounds. Keeping the intermediate values in float means
 * each channel is rounded once, not twice.
 */
#include "core/Resample.h"

#include <algorithm>
#include <cmath>

namespace eapack {

namespace {

// The weights of the source pixels for each destination pixel along one axis.
struct TTap {
  // Index of the first source pixel; Weights[k] applies to source pixel First + k.
  int First = 0;
  std::vector<float> Weights;
};

std::vector<TTap> Taps(int from, int to) {
  std::vector<TTap> taps(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    TTap &tap = taps[static_cast<std::size_t>(i)];
    if (scale >= 1) {
      // Smaller: each source pixel weighs by how much of it the destination pixel covers.
      const double begin = i * scale, end = (i + 1) * scale;
      // Shrinking 4 pixels to 3 gives scale 4/3, so destination pixel 0 covers [0, 1.333): pixel 0
      // gets weight 1/1.333 = 0.75 and pixel 1 gets 0.333/1.333 = 0.25, and the weights sum to 1.
      tap.First = static_cast<int>(std::floor(begin));
      for (int j = tap.First; j < from && j < end; ++j)
        tap.Weights.push_back(
            static_cast<float>((std::min<double>(j + 1, end) - std::max<double>(j, begin)) / scale));
    } else {
      // Larger: between the two nearest source pixels, linearly; the edges repeat their pixel.
      const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
      // Enlarging 2 pixels to 4 gives scale 0.5. Pixel 1 has centre 0.25, so First is 0 with
      // weights 0.75 and 0.25. Pixel 3 has its centre clamped to 1, so First is 1 with a single
      // weight, since there is no pixel 2.
      tap.First = std::min(static_cast<int>(std::floor(centre)), from - 1);
      const double next = centre - tap.First;
      tap.Weights.push_back(static_cast<float>(1 - next));
      if (tap.First + 1 < from)
        tap.Weights.push_back(static_cast<float>(next));
    }
  }
  return taps;
}

// Alpha and the alpha-weighted colour channels.
struct TPremultiplied {
  float A = 0, R = 0, G = 0, B = 0;
};

} // namespace

std::vector<std::uint32_t> Resample(const std::vector<std::uint32_t> &pixels, int width, int height,
                                    int toWidth, int toHeight) {
  // A non-positive size, or fewer pixels than width x height, gives an empty vector rather than
  // reading past the buffer.
  if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  // At the same size the input comes back unchanged, without the float round trip.
  if (width == toWidth && height == toHeight)
    return pixels;
  const std::vector<TTap> across = Taps(width, toWidth);
  const std::vector<TTap> down = Taps(height, toHeight);
  // Rows first: height x toWidth.
  std::vector<TPremultiplied> rows(static_cast<std::size_t>(height) * static_cast<std::size_t>(toWidth));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < toWidth; ++x) {
      const TTap &tap = across[static_cast<std::size_t>(x)];
      TPremultiplied sum;
      for (std::size_t k = 0; k < tap.Weights.size(); ++k) {
        const std::uint32_t p =
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + tap.First + k];
        // Alpha is scaled to 0..1 and weighted; each colour channel accumulates premultiplied by
        // that value, so a pixel with alpha 0 adds nothing to any channel.
        const float a = static_cast<float>(p >> 24) / 255.0f * tap.Weights[k];
        sum.A += a;
        sum.R += a * static_cast<float>(p >> 16 & 0xFF);
        sum.G += a * static_cast<float>(p >> 8 & 0xFF);
        sum.B += a * static_cast<float>(p & 0xFF);
      }
      rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) + x] = sum;
    }
  std::vector<std::uint32_t> out(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight));
  // Rounds to the nearest integer and clamps to 0..255, since float sums can land just outside
  // that range.
  const auto channel = [](float value) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  for (int y = 0; y < toHeight; ++y)
    for (int x = 0; x < toWidth; ++x) {
      const TTap &tap = down[static_cast<std::size_t>(y)];
      TPremultiplied sum;
      for (std::size_t k = 0; k < tap.Weights.size(); ++k) {
        const TPremultiplied &p =
            rows[(static_cast<std::size_t>(tap.First) + k) * static_cast<std::size_t>(toWidth) + x];
        sum.A += p.A * tap.Weights[k];
        sum.R += p.R * tap.Weights[k];
        sum.G += p.G * tap.Weights[k];
        sum.B += p.B * tap.Weights[k];
      }
      // When total alpha is 0, every premultiplied channel is 0 too, so dividing by 1 gives a
      // fully transparent 0x00000000 pixel instead of dividing by zero.
      const float a = sum.A > 0 ? sum.A : 1;
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) + x] =
          channel(sum.A * 255.0f) << 24 | channel(sum.R / a) << 16 | channel(sum.G / a) << 8 |
          channel(sum.B / a);
    }
  return out;
}

TSize2 FitInside(int width, int height, int boxWidth, int boxHeight) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
    return {};
  // Whichever side meets the box first decides.
  if (static_cast<std::int64_t>(width) * boxHeight >= static_cast<std::int64_t>(height) * boxWidth)
    return {boxWidth,
            std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * boxWidth / width)))};
  // The 64-bit products avoid int overflow. For 400 x 200 into 100 x 100, 40000 >= 20000, so the
  // width is 100 and the height is round(200*100/400) = 50. The max(1, ...) keeps a 1000 x 1 shape
  // in a 10 x 10 box at height 1 instead of 0.
  return {std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * boxHeight / height))),
          boxHeight};
}

} // namespace eapack
