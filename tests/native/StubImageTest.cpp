/*
 * Checks PrepareStubImage and CheckStubImage on PE images from MakePeImage, whose first argument
 * is where the headers begin. Preparing moves the PE signature, file header, optional header and
 * section table so that the offset at 0x3C reads 256, and zeroes the bytes the headers leave
 * behind. CheckStubImage accepts only an image laid out that way. A refused image must throw
 * EStubImageError and stay byte-for-byte unchanged. Moving the headers off 0x80 clears offset 136,
 * where the appended-data tests record a start offset.
 */
#include "package/StubImage.h"

#include <gtest/gtest.h>

#include "EapackFixture.h"

namespace eapack::test {
namespace {

// The signature, the COFF file header, a 224-byte optional header and three 40-byte section
// headers make 368 bytes, so headers placed at 256 end at 624, below 0x400.
constexpr std::size_t kHeaderLength = 4 + 20 + 224 + 3 * 40; // of MakePeImage's default

TEST(StubImage, MovesHeadersFromTheLinkersPlaceTo256AndFreesOffset136) {
  const Bytes original = MakePeImage(0x80);
  Bytes image = original;
  PrepareStubImage(image);

  ASSERT_EQ(image.size(), original.size());
  EXPECT_EQ(Get32(image, 0x3C), 256u);
  EXPECT_TRUE(
      std::equal(original.begin() + 0x80, original.begin() + 0x80 + kHeaderLength, image.begin() + 256));
  // The DOS header and program before the old place stay; the vacated bytes are zero.
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 0x3C, image.begin()));
  // The old headers began at 0x80 and the new ones begin at 256, so every byte from 128 to 255,
  // offset 136 among them, must now be zero.
  for (std::size_t i = 0x80; i < 256; ++i)
    ASSERT_EQ(image[i], 0) << "offset " << i;
  // Section data and the rest of the header area are untouched.
  EXPECT_TRUE(std::equal(original.begin() + 0x400, original.end(), image.begin() + 0x400));
  EXPECT_NO_THROW(CheckStubImage(image));

  const Bytes prepared = image;
  // A second pass finds the headers already at 256 and leaves the image as it is.
  PrepareStubImage(image);
  EXPECT_EQ(image, prepared) << "preparing twice changes nothing";
}

TEST(StubImage, MovesHeadersThatBeginAfter256DownAndClearsTheirTail) {
  const Bytes original = MakePeImage(0x180);
  Bytes image = original;
  PrepareStubImage(image);
  EXPECT_EQ(Get32(image, 0x3C), 256u);
  EXPECT_TRUE(
      std::equal(original.begin() + 0x180, original.begin() + 0x180 + kHeaderLength, image.begin() + 256));
  // From 0x180 the headers ended at 752, while their copy at 256 ends at 624, so bytes 624 to 751
  // must be cleared.
  for (std::size_t i = 256 + kHeaderLength; i < 0x180 + kHeaderLength; ++i)
    ASSERT_EQ(image[i], 0) << "offset " << i;
}

TEST(StubImage, LeavesAStubWithHeadersAt256AsItIs) {
  const Bytes original = MakePeImage(256);
  Bytes image = original;
  PrepareStubImage(image);
  EXPECT_EQ(image, original);
}

TEST(StubImage, RefusesWhatCannotServeAsAStub) {
  struct TCase {
    const char *Name;
    Bytes Image;
    const char *Message;
  };
  Bytes noMz = MakePeImage();
  noMz[0] = 'X';
  Bytes farOffset = MakePeImage();
  Put32(farOffset, 0x3C, 0x7FFFFFF0);
  Bytes noSignature = MakePeImage();
  noSignature[0x81] = 'X';
  Bytes cutOff = MakePeImage();
  // The image is cut to 228 bytes, though the headers at 0x80 need 368.
  cutOff.resize(0x80 + 100);
  // Headers of 16 sections need 888 bytes: from 256 on they would pass SizeOfHeaders (0x400).
  Bytes noRoom = MakePeImage(0x80, 16, 0x400);
  // A section whose data begins at 0x200 leaves no room either.
  Bytes earlyData = MakePeImage(0x80, 3, 0x400);
  // Offset 20 inside the first section header is its raw data pointer; at 0x200 that is 512, below
  // the 624 where headers starting at 256 would end.
  Put32(earlyData, 0x80 + 4 + 20 + 224 + 20, 0x200);
  const TCase cases[] = {
      {"empty", {}, "no MZ header"},
      {"no MZ", noMz, "no MZ header"},
      {"PE offset outside", farOffset, "lies outside the file"},
      {"no PE signature", noSignature, "no PE signature"},
      {"headers cut off", cutOff, "run past the end"},
      {"too many sections", noRoom, "do not fit"},
      {"section data too early", earlyData, "do not fit"},
  };
  for (const TCase &c : cases) {
    Bytes image = c.Image;
    try {
      PrepareStubImage(image);
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const EStubImageError &e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
      EXPECT_EQ(image, c.Image) << c.Name << ": changed although refused";
    }
  }
  // An image whose headers still sit at 0x80 fails the check, so the check demands the prepared
  // layout.
  EXPECT_THROW(CheckStubImage(MakePeImage(0x80)), EStubImageError);
}

#ifdef EAPACK_STUB_EXE
// The stub of the Windows build, as its linker made it.
TEST(StubImage, PreparesTheRealStub) {
  const std::string bytes = ReadFile(EAPACK_STUB_EXE);
  Bytes image(bytes.begin(), bytes.end());
  ASSERT_GT(image.size(), 1024u);
  PrepareStubImage(image);
  EXPECT_NO_THROW(CheckStubImage(image));
  EXPECT_EQ(Get32(image, 136), 0u);
}
#endif

} // namespace
} // namespace eapack::test
