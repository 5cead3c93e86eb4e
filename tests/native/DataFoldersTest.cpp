/*
 * Checks three things. DecodeOrigin turns the bytes of an origin file into a single absolute
 * folder path; it picks the encoding from a byte-order mark or from the bytes themselves, and
 * Latin1 is passed in to decode ANSI text. SameFolderPath compares paths regardless of case, slash
 * direction and trailing separators. FindDataFolder returns the first data folder whose path
 * matches a terminal path.
 */
#include <gtest/gtest.h>

#include "core/Utf.h"
#include "install/DataFolders.h"

namespace eapack {
namespace {

// Low byte first, so u'A' becomes the bytes 0x41 0x00.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// High byte first, so u'A' becomes the bytes 0x00 0x41.
std::string Utf16Be(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c >> 8));
    bytes.push_back(static_cast<char>(c & 0xFF));
  }
  return bytes;
}

// Windows-1252 for the bytes these tests use: Latin-1.
std::u16string Latin1(std::string_view bytes) {
  std::u16string text;
  // The cast through unsigned char keeps bytes above 0x7F as U+0080..U+00FF instead of
  // sign-extending them.
  for (const char c : bytes)
    text.push_back(static_cast<unsigned char>(c));
  return text;
}

const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

TEST(DataFolders, OriginFilesDecodeByTheirMarkAndNameOneAbsoluteFolder) {
  using std::nullopt;
  // An expected value of nullopt means the bytes name no usable folder. Only the first non-blank
  // line counts, trimmed of blanks and line breaks, as the "blank lines and blanks around" case
  // shows by ignoring its second line.
  const struct {
    const char *name;
    std::string bytes;
    std::optional<std::u16string> expected;
  } cases[] = {
      {"UTF-16 LE, as terminals write it", kLeMark + Utf16Le(u"C:\\Program Files\\MetaTrader 4"),
       u"C:\\Program Files\\MetaTrader 4"},
      {"UTF-16 LE, Cyrillic", kLeMark + Utf16Le(u"C:\\\u0422\u0435\u0440\u043C\u0438\u043D\u0430\u043B"),
       u"C:\\\u0422\u0435\u0440\u043C\u0438\u043D\u0430\u043B"},
      {"UTF-16 LE with a line break and a closing NUL",
       kLeMark + Utf16Le(u"D:\\MT4\r\n") + std::string(2, '\0'), u"D:\\MT4"},
      {"UTF-16 BE", kBeMark + Utf16Be(u"D:\\Brokers\\MT4"), u"D:\\Brokers\\MT4"},
      {"UTF-16 LE without mark", Utf16Le(u"D:\\MT4"), u"D:\\MT4"},
      {"UTF-16 BE without mark", Utf16Be(u"D:\\MT4"), u"D:\\MT4"},
      {"UTF-8 with mark", kUtf8Mark + "D:\\Caf\xC3\xA9\r\n", u"D:\\Caf\u00E9"},
      {"UTF-8 without mark", "D:\\Caf\xC3\xA9", u"D:\\Caf\u00E9"},
      {"ANSI", "D:\\Caf\xE9", u"D:\\Caf\u00E9"},
      {"blank lines and blanks around", "\r\n \t\r\n  D:\\MT4 \t\r\nE:\\Other\r\n", u"D:\\MT4"},
      {"trailing backslash kept", "D:\\MT4\\", u"D:\\MT4\\"},
      {"network folder", "\\\\server\\share\\MT4", u"\\\\server\\share\\MT4"},
      {"slashes", "D:/MT4", u"D:/MT4"},
      {"empty", "", nullopt},
      {"a mark only", kLeMark, nullopt},
      {"blank lines only", "\r\n  \r\n", nullopt},
      {"relative", "MT4", nullopt},
      {"drive-relative", "D:MT4", nullopt},
      {"root-relative", "\\MT4", nullopt},
      {"a control character",
       "D:\\MT\x01"
       "4",
       nullopt},
      {"half a character at the end", kLeMark + Utf16Le(u"D:\\MT4") + std::string(1, '\0'), nullopt},
      {"an unpaired surrogate", kLeMark + Utf16Le(u"D:\\MT4\xD800"), nullopt},
      {"a surrogate pair", kLeMark + Utf16Le(u"D:\\MT4 \xD83D\xDE00"), u"D:\\MT4 \xD83D\xDE00"},
      {"bytes that are no text", std::string("\x00\x01\x02\x03", 4), nullopt},
  };
  // Each case is decoded with Latin1 for ANSI text. An odd byte count under a UTF-16 mark, an
  // unpaired surrogate, a control character or a path that is not absolute all yield nullopt.
  for (const auto &c : cases)
    EXPECT_EQ(DecodeOrigin(c.bytes, Latin1), c.expected) << c.name;
  // Without a decoder for the ANSI code page, text that is no UTF-8 names nothing.
  EXPECT_EQ(DecodeOrigin("D:\\Caf\xE9", nullptr), std::nullopt);
}

TEST(DataFolders, PathsCompareAsWindowsComparesThem) {
  const struct {
    std::u16string_view a, b;
    bool same;
  } cases[] = {
      {u"C:\\Program Files\\MT4", u"C:\\Program Files\\MT4", true},
      {u"C:\\Program Files\\MT4", u"c:\\PROGRAM FILES\\mt4", true},
      {u"D:\\MT4\\", u"D:\\MT4", true},
      {u"D:\\MT4\\\\", u"d:\\mt4", true},
      {u"D:/Brokers/MT4/", u"D:\\Brokers\\MT4", true},
      {u"C:\\Caf\u00E9 \u00FF", u"C:\\CAF\u00C9 \u0178", true},
      {u"C:\\\u0442\u0435\u0440\u043C\u0438\u043D\u0430\u043B \u0451",
       u"C:\\\u0422\u0415\u0420\u041C\u0418\u041D\u0410\u041B \u0401", true},
      {u"C:\\\u03B1\u03C2", u"C:\\\u0391\u03A3", true},
      {u"C:\\\u0142\u00F3d\u017A", u"C:\\\u0141\u00D3D\u0179", true},
      {u"D:\\MT4", u"D:\\MT4 2", false},
      {u"D:\\MT4", u"D:\\MT", false},
      {u"D:\\MT4", u"E:\\MT4", false},
      {u"C:\\Stra\u00DFe", u"C:\\STRASSE", false}, // no case pair: Windows keeps it too
      {u"C:\\a\u00F7", u"C:\\A\u00D7", false},     // signs, not letters
  };
  // Each pair is compared in both orders, so the comparison must be symmetric.
  for (const auto &c : cases) {
    EXPECT_EQ(SameFolderPath(c.a, c.b), c.same) << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
    EXPECT_EQ(SameFolderPath(c.b, c.a), c.same) << Utf16ToUtf8(c.b) << " / " << Utf16ToUtf8(c.a);
  }
}

TEST(DataFolders, TheFirstDataFolderNamingTheTerminalCounts) {
  // Two entries name the same path, differing only in case and a trailing backslash; the one
  // listed first must win.
  const std::vector<TDataFolder> folders = {
      {"X\\0A", u"D:\\Brokers\\MT4"},
      {"X\\1B", u"C:\\Program Files\\MetaTrader 4\\"},
      {"X\\2C", u"c:\\program files\\metatrader 4"},
  };
  const TDataFolder *found = FindDataFolder(folders, u"C:\\Program Files\\MetaTrader 4");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Folder, "X\\1B");
  // Case and a trailing backslash in the query are ignored too, so this query matches the first
  // entry.
  found = FindDataFolder(folders, u"D:\\BROKERS\\MT4\\");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Folder, "X\\0A");
  EXPECT_EQ(FindDataFolder(folders, u"C:\\Program Files\\MetaTrader 4 B"), nullptr);
  // An empty list finds nothing and gives null.
  EXPECT_EQ(FindDataFolder({}, u"D:\\Brokers\\MT4"), nullptr);
}

} // namespace
} // namespace eapack
