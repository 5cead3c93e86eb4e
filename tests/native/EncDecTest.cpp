/*
 * Checks EncDec's text scrambling and key masking. ScrambleText writes every three bytes as four
 * symbols from the 65-symbol kScrambleSymbols table in Base64's layout, with symbol 64 as padding.
 * UnscrambleText reverses it and accepts any input. MaskKey must undo itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestUtil.h"
#include "package/EncDec.h"

namespace eapack {
namespace {

TEST(EncDec, SymbolTableHas65DistinctPrintableSymbols) {
  // The table is 64 digit symbols and the pad, followed by a terminating NUL.
  std::set<char> seen(kScrambleSymbols, kScrambleSymbols + 65);
  EXPECT_EQ(seen.size(), 65u);
  for (char c : seen)
    EXPECT_TRUE(c > ' ' && c < 127) << int(c);
  EXPECT_EQ(kScrambleSymbols[65], '\0');
}

TEST(EncDec, LengthsAndPadding) {
  const char pad = kScrambleSymbols[64];
  EXPECT_EQ(ScrambleText(""), "");
  const std::string one = ScrambleText("A");
  // One byte gives two digits and two pads.
  ASSERT_EQ(one.size(), 4u);
  EXPECT_NE(one[1], pad);
  EXPECT_EQ(one.substr(2), std::string(2, pad));
  const std::string two = ScrambleText("AB");
  ASSERT_EQ(two.size(), 4u);
  EXPECT_NE(two[2], pad);
  EXPECT_EQ(two[3], pad);
  EXPECT_EQ(ScrambleText("ABC").find(pad), std::string::npos);
}

TEST(EncDec, DigitsFollowTheBase64Layout) {
  // 0x00 0x10 0x83 -> digits 0, 1, 2, 3 (as 'A','B','C','D' in standard Base64).
  const std::string s = ScrambleText(std::string("\x00\x10\x83", 3));
  EXPECT_EQ(
      s, (std::string{kScrambleSymbols[0], kScrambleSymbols[1], kScrambleSymbols[2], kScrambleSymbols[3]}));
}

TEST(EncDec, RoundTripsEveryLengthAndRandomData) {
  for (std::size_t n = 0; n <= 64; ++n) {
    const auto bytes = test::RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::string plain(bytes.begin(), bytes.end());
    const std::string scrambled = ScrambleText(plain);
    // Example: n = 4 gives 4 * (6 / 3) = 8 symbols.
    EXPECT_EQ(scrambled.size(), 4 * ((n + 2) / 3));
    EXPECT_EQ(UnscrambleText(scrambled), plain) << n;
    EXPECT_EQ(ScrambleText(UnscrambleText(scrambled)), scrambled) << n;
  }
  const auto big = test::RandomBytes(100000, 99);
  const std::string plain(big.begin(), big.end());
  EXPECT_EQ(UnscrambleText(ScrambleText(plain)), plain);
}

TEST(EncDec, UnscrambleAcceptsAnyInput) {
  EXPECT_EQ(UnscrambleText(""), "");
  EXPECT_EQ(UnscrambleText("Z"), ""); // a single symbol left over is ignored
  // Unknown symbols count as digit 0; missing positions as padding.
  EXPECT_EQ(UnscrambleText("  "), std::string(1, '\0'));
  const std::string abcd = ScrambleText("abcdef");
  EXPECT_EQ(UnscrambleText(abcd + abcd[0]), "abcdef");
  // Six symbols are one full group plus two left over. The two yield one more byte, so abc is
  // followed by d.
  EXPECT_EQ(UnscrambleText(abcd.substr(0, 6)), "abcd");
}

TEST(EncDec, KeyMaskIsItsOwnInverse) {
  TCipherKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>(i * 17);
  const TCipherKey masked = MaskKey(key);
  EXPECT_NE(masked, key);
  // key[0] is 0, so the masked first byte equals kKeyMask itself.
  EXPECT_EQ(masked[0], kKeyMask);
  EXPECT_EQ(MaskKey(masked), key);
}

} // namespace
} // namespace eapack
