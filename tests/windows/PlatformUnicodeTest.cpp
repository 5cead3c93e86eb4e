// Texts and paths are UTF-8 inside and wide at the system: every name goes through unchanged.
#include <gtest/gtest.h>

#include "core/AnsiText.h"
#include "core/Exceptions.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"

namespace eapack {
namespace {

TEST(PlatformUnicode, ExceptionTextIsUtf8AndShowsABrokenSequenceAsTheReplacementCharacter) {
  EXPECT_EQ(ExceptionText(Exception("Cannot open \"C:\\caf\xC3\xA9\"")), L"Cannot open \"C:\\caf\u00E9\"");
  EXPECT_EQ(ExceptionUtf8(Exception("Cannot open \"C:\\caf\xC3\xA9\"")), "Cannot open \"C:\\caf\xC3\xA9\"");
  EXPECT_EQ(ExceptionText(Exception("")), L"");
  EXPECT_EQ(ExceptionText(Exception("caf\xE9!")), L"caf\uFFFD!");
}

TEST(PlatformUnicode, NamesBeyondEveryCodePageRoundTripAndReachTheDisk) {
  // Polish, Cyrillic, CJK and a character beyond the 16-bit range (a surrogate pair).
  const std::wstring names[] = {L"Z\u0142oty", L"\u0422\u0435\u0440\u043C\u0438\u043D\u0430\u043B",
                                L"\u4EA4\u6613", L"\u00D6l \U0001F4C8"};
  test::TTempFolder temp;
  for (const std::wstring &name : names) {
    const std::string utf8 = WideToUtf8(name);
    EXPECT_EQ(Utf8ToWide(utf8), name);
    const std::string folder = temp.Path() + "\\" + utf8;
    ForceDirectories(folder + "\\inside");
    EXPECT_NE(GetFileAttributesW((Utf8ToWide(temp.Path()) + L"\\" + name + L"\\inside").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << utf8;
    EXPECT_EQ(ExtractFileName(folder), utf8);
    EXPECT_EQ(ExtractFileDir(folder + "\\inside"), folder);
  }
  // The system's ANSI code page (Western here) is read into UTF-8: 0xD6 is "\u00D6".
  EXPECT_EQ(AnsiToUtf8("\xD6l"), "\xC3\x96l");
}

} // namespace
} // namespace eapack
