/*
 * Checks how TJpegPicture decodes into a packed RGB buffer, three bytes per pixel, row by row. It
 * covers baseline and progressive files made by test::EncodeJpeg, and grey and CMYK files read
 * from test data. Colours may differ by up to 12 per channel, but the fixed files are hashed so
 * that their pixels must match exactly. Failed loads raise EPictureError and leave the picture
 * empty, while cut scan data still decodes. The stream methods read exactly the given length and
 * write the original file bytes back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PackageBuilder.h"
#include "TestUtil.h"
#include "package/JpegPicture.h"

namespace eapack {
namespace {
using test::Bytes;
using test::TRgb;

Bytes ReadFixture(const std::string &name) { return test::ReadTestData("jpeg/" + name); }

TRgb PixelAt(const TJpegPicture &picture, int x, int y) {
  // Example: in a 16-wide picture, pixel (14, 6) starts at (6 * 16 + 14) * 3 = 330.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width()) + x) * 3;
  return {picture.Pixels()[i], picture.Pixels()[i + 1], picture.Pixels()[i + 2]};
}

// Lossy coding moves colours a little; the tolerance is far below the differences that matter.
void ExpectColour(const TJpegPicture &picture, int x, int y, TRgb expected) {
  const TRgb got = PixelAt(picture, x, y);
  for (int c = 0; c < 3; ++c)
    EXPECT_LE(std::abs(got[c] - expected[c]), 12) << "pixel " << x << "," << y << " channel " << c;
}

// Left half red, right half blue.
TRgb Halves(int x, int) { return x < 8 ? TRgb{255, 0, 0} : TRgb{0, 0, 255}; }

TEST(JpegPicture, DecodesBaselineAndProgressiveFiles) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes file = test::EncodeJpeg(16, 8, Halves, progressive);
    TJpegPicture picture;
    picture.LoadFromBuffer(file);
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Height(), 8);
    EXPECT_EQ(picture.Pixels().size(), 16u * 8u * 3u);
    // FileImage keeps the encoded bytes as given, not a re-encoding.
    EXPECT_EQ(picture.FileImage(), file);
    ExpectColour(picture, 1, 1, {255, 0, 0});
    ExpectColour(picture, 14, 6, {0, 0, 255});
  }
}

TEST(JpegPicture, DecodesGreyAndCmykFilesToRgb) {
  TJpegPicture grey;
  grey.LoadFromBuffer(ReadFixture("gray-progressive.jpg"));
  ASSERT_EQ(grey.Width(), 16);
  ASSERT_EQ(grey.Height(), 8);
  ExpectColour(grey, 1, 1, {0, 0, 0});
  ExpectColour(grey, 14, 6, {255, 255, 255});

  // Written by an Adobe-style encoder: inverted YCCK.
  TJpegPicture cmyk;
  cmyk.LoadFromBuffer(ReadFixture("cmyk.jpg"));
  ASSERT_EQ(cmyk.Width(), 16);
  ExpectColour(cmyk, 1, 1, {255, 0, 0});
  ExpectColour(cmyk, 14, 6, {0, 0, 255});
}

// The installer and the authoring tool decode with the same library on both platforms: the pixels
// must be the same bit for bit.
TEST(JpegPicture, DecodesTheSamePixelsOnEveryPlatform) {
  const struct {
    const char *name;
    std::uint32_t hash;
  } fixtures[] = {{"gray-progressive.jpg", 1403863813u}, {"cmyk.jpg", 1880211781u}};
  for (const auto &f : fixtures) {
    TJpegPicture picture;
    picture.LoadFromBuffer(ReadFixture(f.name));
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (std::uint8_t b : picture.Pixels())
      hash = (hash ^ b) * 16777619u;
    EXPECT_EQ(hash, f.hash) << f.name;
  }
}

TEST(JpegPicture, EmptyBufferIsNoPicture) {
  TJpegPicture picture;
  picture.LoadFromBuffer(test::EncodeJpeg(4, 4, Halves));
  // Loading an empty buffer clears the earlier picture instead of raising.
  picture.LoadFromBuffer({});
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  EXPECT_TRUE(picture.Pixels().empty());
}

TEST(JpegPicture, InvalidFilesRaiseAndLeaveThePictureEmpty) {
  const Bytes valid = test::EncodeJpeg(16, 8, Halves);
  Bytes tooLarge = valid;
  // Height and width of the frame header (SOF0: FF C0, length, precision, height, width).
  for (std::size_t i = 0; i + 8 < tooLarge.size(); ++i) {
    if (tooLarge[i] == 0xFF && tooLarge[i + 1] == 0xC0) {
      // The four bytes from offset 5 after FF C0 are height and width, big-endian; 0x4E20 is
      // 20000.
      tooLarge[i + 5] = tooLarge[i + 7] = 0x4E; // 20000 x 20000
      tooLarge[i + 6] = tooLarge[i + 8] = 0x20;
      break;
    }
  }
  Bytes badFrame = valid;
  for (std::size_t i = 0; i + 9 < badFrame.size(); ++i)
    if (badFrame[i] == 0xFF && badFrame[i + 1] == 0xC0)
      badFrame[i + 9] = 0; // zero components

  const struct {
    const char *name;
    Bytes bytes;
    const char *message;
  } cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file"},
      {"start marker only", Bytes{0xFF, 0xD8}, ""},
      {"cut inside the headers", Bytes(valid.begin(), valid.begin() + 40), ""},
      {"PNG signature", test::Hex("89504E470D0A1A0A0000000D49484452"), "Not a JPEG file"},
      {"too large", tooLarge, "too large"},
      {"no components", badFrame, ""},
  };
  for (const auto &c : cases) {
    TJpegPicture picture;
    // Each case starts from a loaded picture, so a failure must also clear the old one.
    picture.LoadFromBuffer(valid);
    try {
      picture.LoadFromBuffer(c.bytes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EPictureError &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_TRUE(picture.Empty()) << c.name;
    EXPECT_EQ(picture.Width(), 0) << c.name;
  }
}

TEST(JpegPicture, CutOffScanDataStillDecodes) {
  // Like a browser, the decoder fills what is missing; only a broken structure is an error.
  const Bytes valid = test::EncodeJpeg(64, 64, [](int x, int y) {
    return TRgb{std::uint8_t(x * 4), std::uint8_t(y * 4), 0};
  });
  TJpegPicture picture;
  // Cutting the last 200 bytes removes part of the scan data and the end marker, yet every pixel
  // of the 64 x 64 picture is still delivered.
  picture.LoadFromBuffer(Bytes(valid.begin(), valid.end() - 200));
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Pixels().size(), 64u * 64u * 3u);
}

TEST(JpegPicture, StreamsInAndOutTheFileImage) {
  const Bytes file = test::EncodeJpeg(8, 8, Halves);
  Bytes data = {1, 2, 3};
  data.insert(data.end(), file.begin(), file.end());
  data.push_back(9);
  TMemoryStream in(data);
  in.SetPosition(3);
  TJpegPicture picture;
  picture.LoadFromStream(in, static_cast<std::int64_t>(file.size()));
  // The stream is left just past the picture, before the trailing byte 9.
  EXPECT_EQ(in.GetPosition(), 3 + static_cast<std::int64_t>(file.size()));
  TMemoryStream out;
  picture.SaveToStream(out);
  EXPECT_EQ(out.Data(), file);

  in.SetPosition(3);
  // A length beyond the stream's end, or a negative one, raises EReadError and leaves the position
  // where it was.
  EXPECT_THROW(picture.LoadFromStream(in, static_cast<std::int64_t>(file.size()) + 2), EReadError);
  EXPECT_THROW(picture.LoadFromStream(in, -1), EReadError);
  EXPECT_EQ(in.GetPosition(), 3);
}

} // namespace
} // namespace eapack
