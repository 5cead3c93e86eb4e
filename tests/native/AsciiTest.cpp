#include <gtest/gtest.h>

#include <string>

#include "core/Ascii.h"

namespace eapack {
namespace {

TEST(Ascii, LowerFoldsAsciiCapitalsOnly) {
  // The neighbours of A-Z, and bytes and units whose low seven or eight bits spell a capital.
  EXPECT_EQ(AsciiLower(std::string("{APP}\\Experts\\MyEA.EX4")), "{app}\\experts\\myea.ex4");
  EXPECT_EQ(AsciiLower(std::string("@[`{az09")), "@[`{az09");
  EXPECT_EQ(AsciiLower(std::string("\xC1\xC9\xDA\x81")), "\xC1\xC9\xDA\x81");
  EXPECT_EQ(AsciiLower(std::string()), "");
  EXPECT_EQ(AsciiLower('A'), 'a');
  EXPECT_EQ(AsciiLower('Z'), 'z');
  EXPECT_EQ(AsciiLower('@'), '@');
  EXPECT_EQ(AsciiLower(u'A'), u'a');
  EXPECT_EQ(AsciiLower(u'Z'), u'z');
  for (const char16_t unit : {u'\u0141', u'\u00C9', u'\uFF21', u'\u0130', u'['})
    EXPECT_EQ(AsciiLower(unit), unit);
}

} // namespace
} // namespace eapack
