// Exception messages carry UTF-8 where they were made from wide strings and the ANSI code page where
// they carry the package's paths; boxes and logs read both right.
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"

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

TEST(PlatformUnicode, NoConversionToTheCodePageMakesAnotherName) {
  // Under a Western (1252) code page: "\u00D6" is there, "\u0142" and Cyrillic are not.
  EXPECT_EQ(ExactAnsi(L"\u00D6l Trend"), std::optional<std::string>("\xD6l Trend"));
  EXPECT_EQ(ExactAnsi(L"Z\u0142oty"), std::nullopt);
  EXPECT_EQ(ExactAnsi(L"\u0422\u0435\u0440\u043C\u0438\u043D\u0430\u043B"), std::nullopt);
  EXPECT_EQ(WideToAnsi(L"Z\u0142oty"), "Z?oty") << "no best fit: never \"Zloty\"";

  // An existing folder of such a name is named by its short form, which opens the folder itself.
  test::TTempFolder temp;
  const std::wstring zloty = AnsiToWide(temp.Path()) + L"\\Z\u0142oty";
  ASSERT_TRUE(CreateDirectoryW(zloty.c_str(), nullptr));
  const std::optional<std::string> path = AnsiPath(zloty);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->find('?'), std::string::npos) << *path;
  ASSERT_TRUE(CreateDirectoryW((AnsiToWide(*path) + L"\\inside").c_str(), nullptr));
  EXPECT_NE(GetFileAttributesW((zloty + L"\\inside").c_str()), INVALID_FILE_ATTRIBUTES);
  // One that does not exist has no short form: nothing.
  EXPECT_EQ(AnsiPath(zloty + L"2"), std::nullopt);
  EXPECT_EQ(AnsiPath(L"C:\\plain"), std::optional<std::string>("C:\\plain"));
}

} // namespace
} // namespace eapack
