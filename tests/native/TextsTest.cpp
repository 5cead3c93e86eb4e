/*
 * Checks the UTF-8 and UTF-16 conversion helpers and the built-in string table. The Utf tests
 * cover valid input, ill-formed byte runs that turn into U+FFFD, and unpaired surrogates on the
 * way back. The table test checks the entry count, the order of ids, non-empty texts and which
 * entries carry the mark-up flag.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Utf.h"
#include "texts/DefStrings.h"

namespace eapack {
namespace {

TEST(Utf, DecodesValidUtf8) {
  EXPECT_EQ(Utf8ToUtf16(""), u"");
  EXPECT_EQ(Utf8ToUtf16("abc"), u"abc");
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA4\xE2\x82\xAC"), u"\u00E4\u20AC");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600"); // a surrogate pair
  EXPECT_EQ(Utf8ToUtf16("\xF4\x8F\xBF\xBF"), u"\U0010FFFF");
  // An embedded zero byte is ordinary data: the length passed in, not a terminator, decides how
  // much is converted.
  EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

// The expected counts show how a bad run is split: a sequence cut short counts as one replacement,
// while bytes that can never continue a valid sequence give one replacement each.
TEST(Utf, ReplacesEachMaximalIllFormedPartByOneReplacementCharacter) {
  struct Case {
    const char *name;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"invalid lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong two-byte", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut off at the end", "x\xF0\x9F\x98", u"x\uFFFD"},
      {"cut off before ASCII", "\xE2\x82z", u"\uFFFDz"},
      {"lead byte then lead byte", "\xC3\xC3\xA4", u"\uFFFD\u00E4"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.name;
}

TEST(Utf, EncodesUtf16AndReplacesUnpairedSurrogates) {
  const std::u16string text = u"a\u00E4\u20AC\U0001F600";
  EXPECT_EQ(Utf16ToUtf8(text), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  // A lone surrogate becomes the three-byte UTF-8 replacement character, and the text after it is
  // still converted.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(DefStrings, TableIsSortedUniqueAndComplete) {
  // The assertion stops the test when the table size changes, so adding or removing an entry means
  // updating this count.
  ASSERT_EQ(kDefStringCount, 66);
  std::set<std::int32_t> ids;
  for (std::int32_t i = 0; i < kDefStringCount; ++i) {
    if (i > 0) {
      // Strictly increasing ids prove the table is both sorted and free of duplicates.
      EXPECT_LT(kDefStrings[i - 1].Id, kDefStrings[i].Id);
    }
    ids.insert(kDefStrings[i].Id);
    // This is checked before the text is wrapped in a std::string, which must not be built from a
    // null pointer.
    ASSERT_NE(kDefStrings[i].Text, nullptr);
    EXPECT_NE(std::string(kDefStrings[i].Text), "") << kDefStrings[i].Id;
    // Only the two welcome bodies are shown in the mark-up label.
    EXPECT_EQ(kDefStrings[i].Markup,
              kDefStrings[i].Id == txtWelcomeBody || kDefStrings[i].Id == txtUnWelcomeBody)
        << kDefStrings[i].Id;
  }
  // Pinning the first and last ids catches entries added outside the expected range.
  EXPECT_EQ(kDefStrings[0].Id, txtNext);
  EXPECT_EQ(kDefStrings[kDefStringCount - 1].Id, txtLogUnDone);
}

} // namespace
} // namespace eapack
