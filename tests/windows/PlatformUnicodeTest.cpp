// Exception messages carry UTF-8 where they were made from wide strings and the ANSI code page where
// they carry the package's paths; boxes and logs read both right.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "platform/Unicode.h"

namespace eapack {
namespace {

TEST(PlatformUnicode, ExceptionTextReadsUtf8AndAnsiMessages) {
  EXPECT_EQ(ExceptionText(Exception("Cannot open \"C:\\caf\xC3\xA9\"")), L"Cannot open \"C:\\caf\u00E9\"");
  EXPECT_EQ(ExceptionUtf8(Exception("Cannot open \"C:\\caf\xC3\xA9\"")), "Cannot open \"C:\\caf\xC3\xA9\"");
  EXPECT_EQ(ExceptionText(Exception("")), L"");

  // A byte that is no UTF-8 on its own: the message is the ANSI code page's.
  const std::string ansi = "Cannot open \"C:\\caf\xE9\"";
  EXPECT_EQ(ExceptionText(Exception(ansi)), AnsiToWide(ansi));
  EXPECT_EQ(ExceptionUtf8(Exception(ansi)), WideToUtf8(AnsiToWide(ansi)));
  EXPECT_EQ(Utf8FromAnsi(ansi), WideToUtf8(AnsiToWide(ansi)));
}

} // namespace
} // namespace eapack
