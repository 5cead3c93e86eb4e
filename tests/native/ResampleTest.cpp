#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Resample.h"

namespace eapack {
namespace {

using TPixels = std::vector<std::uint32_t>;

TEST(Resample, HalvingAveragesAndDoublingInterpolatesWithoutBleedingTransparentColour) {
  // A 4 x 2 picture: two black and two white columns.
  const TPixels stripes = {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
                           0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(Resample(stripes, 4, 2, 2, 1), (TPixels{0xFF000000, 0xFFFFFFFF}));
  EXPECT_EQ(Resample(stripes, 4, 2, 1, 1), (TPixels{0xFF808080}));
  // Doubled: the ends keep their colour, the edge between them goes through grey, and it stays symmetric.
  const TPixels twice = Resample(stripes, 4, 2, 8, 4);
  ASSERT_EQ(twice.size(), 32u);
  EXPECT_EQ(twice[0], 0xFF000000u);
  EXPECT_EQ(twice[7], 0xFFFFFFFFu);
  EXPECT_EQ((twice[3] & 0xFF) + (twice[4] & 0xFF), 255u);
  EXPECT_GT(twice[3] & 0xFF, 0u);
  // A transparent pixel of any colour next to an opaque red one: the red stays pure red.
  const TPixels edge = {0x00FFFFFF, 0xFFFF0000};
  const TPixels half = Resample(edge, 2, 1, 1, 1);
  EXPECT_EQ(half, (TPixels{0x80FF0000}));
  // The same size is the same picture; sizes that make no picture make none.
  EXPECT_EQ(Resample(stripes, 4, 2, 4, 2), stripes);
  EXPECT_TRUE(Resample(stripes, 4, 2, 0, 2).empty());
  EXPECT_TRUE(Resample({}, 0, 0, 4, 4).empty());
  EXPECT_TRUE(Resample(stripes, 4, 4, 2, 2).empty()) << "fewer pixels than the size says";
}

TEST(Resample, FitInsideKeepsTheShape) {
  const struct {
    int W, H, BoxW, BoxH;
    TSize2 Fit;
  } cases[] = {
      {160, 320, 160, 320, {160, 320}}, // made for the strip
      {320, 640, 160, 320, {160, 320}}, // made for 200 %
      {500, 60, 160, 320, {160, 19}},   // a wide banner: the whole width, most of the strip black
      {100, 1000, 160, 320, {32, 320}}, // a tall one
      {1, 1, 160, 320, {160, 160}},     {10000, 1, 160, 320, {160, 1}}, // never thinner than a pixel
      {0, 10, 160, 320, {0, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FitInside(c.W, c.H, c.BoxW, c.BoxH), c.Fit) << c.W << " x " << c.H;
}

} // namespace
} // namespace eapack
