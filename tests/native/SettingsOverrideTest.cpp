/*
 * Tests the settings record override. OverriddenSettings starts from the existing file's bytes and
 * falls back to DefaultSettingsRecord where the file is missing or short. It then lets each of the
 * first eight override characters set its byte to 1 ('1'), leave it (blank or absent) or clear it
 * to 0 (any other character).
 */
#include <gtest/gtest.h>

#include <vector>

#include "install/SettingsOverride.h"

namespace eapack {
namespace {

TEST(SettingsOverride, DefaultRecordHolds400AndZeros) {
  const TSettingsRecord record = DefaultSettingsRecord();
  // The first two bytes read little-endian give 0x0190 = 400; every other byte is zero.
  EXPECT_EQ(record[0], 0x90);
  EXPECT_EQ(record[1], 0x01);
  for (std::size_t i = 2; i < record.size(); ++i)
    ASSERT_EQ(record[i], 0) << i;
}

TEST(SettingsOverride, PaddingFillsUpWithBlanksOnly) {
  const struct {
    const char *in, *out;
  } cases[] = {{"", "        "},
               {"1", "1       "},
               {"10 1", "10 1    "},
               {"12345678", "12345678"},
               {"123456789", "123456789"}};
  for (const auto &c : cases) {
    std::string text = c.in;
    PadSettingsOverride(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(SettingsOverride, PositionsSetClearOrLeaveTheirByte) {
  std::vector<std::uint8_t> existing(kSettingsRecordSize, 0x77);
  // "1", "0", blank, "1", "0", "0", "0", then "x" (any other character clears); the ninth is ignored.
  const TSettingsRecord record = OverriddenSettings(existing.data(), existing.size(), "10 1000x1");
  // The eight characters map to bytes 4, 8, 12, 36, 40, 20, 24 and 28 in that order, so the blank
  // in third place leaves byte 12 at 0x77.
  EXPECT_EQ(record[4], 1);
  EXPECT_EQ(record[8], 0);
  EXPECT_EQ(record[12], 0x77);
  EXPECT_EQ(record[36], 1);
  EXPECT_EQ(record[40], 0);
  EXPECT_EQ(record[20], 0);
  EXPECT_EQ(record[24], 0);
  EXPECT_EQ(record[28], 0);
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i == 4 || i == 8 || i == 36 || i == 40 || i == 20 || i == 24 || i == 28)
      continue;
    ASSERT_EQ(record[i], 0x77) << "neighbour " << i << " changed";
  }
}

TEST(SettingsOverride, NoFileGivesTheDefaultWithThePositions) {
  TSettingsRecord expected = DefaultSettingsRecord();
  expected[4] = 1;
  EXPECT_EQ(OverriddenSettings(nullptr, 0, "1       "), expected);
  EXPECT_EQ(OverriddenSettings(nullptr, 0, "1"), expected); // unpadded: the rest count as blanks
}

TEST(SettingsOverride, ShortFileKeepsItsBytesAndTheDefaultFillsTheRest) {
  std::vector<std::uint8_t> existing(100, 0x55);
  // Only the eighth character is given, and it maps to byte 28.
  const TSettingsRecord record = OverriddenSettings(existing.data(), existing.size(), "       1");
  for (std::size_t i = 0; i < 100; ++i)
    ASSERT_EQ(record[i], i == 28 ? 1 : 0x55) << i;
  const TSettingsRecord defaults = DefaultSettingsRecord();
  for (std::size_t i = 100; i < record.size(); ++i)
    ASSERT_EQ(record[i], defaults[i]) << i;
}

TEST(SettingsOverride, BlanksRewriteTheRecordUnchangedAndLongerInputIsCut) {
  std::vector<std::uint8_t> existing(400);
  for (std::size_t i = 0; i < existing.size(); ++i)
    existing[i] = static_cast<std::uint8_t>(i * 7);
  // Only as many bytes as the record holds are compared, so the file's bytes past the record are
  // dropped.
  const TSettingsRecord record = OverriddenSettings(existing.data(), existing.size(), "        ");
  EXPECT_TRUE(std::equal(record.begin(), record.end(), existing.begin()));
}

} // namespace
} // namespace eapack
