/*
 * Checks the placeholder table and the path helpers around it. A TPlaceholders keeps named values
 * in the order they were first set, and looks names up without regard to case. ExpandPlaceholders
 * applies those lines to a text one after another, so the order of the Set calls decides what a
 * value may itself expand into. The backslash helpers and the expansion take an optional lead-byte
 * table, so that a double-byte character is stepped over whole. VirtualStorePathOf builds the
 * per-user virtual store path for an install folder.
 */
#include <gtest/gtest.h>

#include "install/Placeholders.h"

namespace eapack {
namespace {

// Builds a table of nine lines in a fixed order; the first test appends two more, so the new names
// land at indexes 9 and 10.
TPlaceholders NineAndTerminal() {
  TPlaceholders table;
  table.Set("{app}", "C:\\Program Files\\Alpha");
  table.Set("{bootdir}", "C:");
  table.Set("{windir}", "C:\\windows");
  table.Set("{winsysdir}", "C:\\windows\\system32");
  table.Set("{mydocuments}", "C:\\users\\me\\Documents");
  table.Set("{desktop}", "C:\\users\\me\\Desktop");
  // {temp} is the only value here that ends in a backslash, which the expansion cases use to show
  // that separators are never merged.
  table.Set("{temp}", "C:\\users\\me\\Temp\\");
  table.Set("{virtualstore}", "C:\\users\\me\\AppData\\Local\\VirtualStore");
  table.Set("{virtualstoreapp}", "C:\\users\\me\\AppData\\Local\\VirtualStore\\Program Files\\Alpha");
  return table;
}

TEST(Placeholders, SetAppendsNewNamesAndReplacesKnownOnesInPlace) {
  TPlaceholders table = NineAndTerminal();
  table.Set("{metatrader}", "D:\\MT4 a");
  table.Set("{vsmetatrader}", "V\\MT4 a");
  table.Set("{MetaTrader}", "D:\\MT4 b"); // same name in other letters: replaced where it stands
  ASSERT_EQ(table.Count(), 11u);
  EXPECT_EQ(table.Lines()[9].Name, "{metatrader}");
  EXPECT_EQ(table.Lines()[9].Value, "D:\\MT4 b");
  EXPECT_EQ(table.Value("{METATRADER}"), "D:\\MT4 b");
  EXPECT_EQ(table.Value("{nothing}"), std::nullopt);
  // Text() renders each line as name=value, in table order.
  EXPECT_EQ(table.Text()[0], "{app}=C:\\Program Files\\Alpha");
  table.Set("{x}", "a=b"); // the value may hold "="
  EXPECT_EQ(table.Value("{x}"), "a=b");
}

TEST(Placeholders, ExpandsEveryOccurrenceWithoutRegardToCase) {
  TPlaceholders table = NineAndTerminal();
  const struct {
    const char *text, *expected;
  } cases[] = {
      {"{app}\\a.txt", "C:\\Program Files\\Alpha\\a.txt"},
      {"{APP}\\a.txt", "C:\\Program Files\\Alpha\\a.txt"},
      {"{App}\\{app}", "C:\\Program Files\\Alpha\\C:\\Program Files\\Alpha"},
      {"{temp}x.exe", "C:\\users\\me\\Temp\\x.exe"},
      {"{temp}\\x.exe", "C:\\users\\me\\Temp\\\\x.exe"},
      {"{virtualstoreapp}\\b", "C:\\users\\me\\AppData\\Local\\VirtualStore\\Program Files\\Alpha\\b"},
      {"{virtualstore}\\b", "C:\\users\\me\\AppData\\Local\\VirtualStore\\b"},
      {"{metatrader}\\experts\\x.ex4", "{metatrader}\\experts\\x.ex4"}, // not in the table: stays
      {"{unknown}\\a", "{unknown}\\a"},
      {"C:\\plain\\path.txt", "C:\\plain\\path.txt"},
      {"", ""},
  };
  // Names include their braces, so {virtualstore} is not found inside {virtualstoreapp}. Each
  // failure is labelled with its input text.
  for (const auto &c : cases)
    EXPECT_EQ(ExpandPlaceholders(c.text, table), c.expected) << c.text;
}

TEST(Placeholders, LaterLinesApplyToTextThatEarlierValuesBroughtIn) {
  TPlaceholders table;
  table.Set("{a}", "{b}\\x");
  table.Set("{b}", "C:\\B");
  // {a} is replaced first and brings in {b}, which the later {b} line then replaces: {b}\x becomes
  // C:\B\x.
  EXPECT_EQ(ExpandPlaceholders("{a}", table), "C:\\B\\x");
  TPlaceholders reversed;
  reversed.Set("{b}", "C:\\B");
  reversed.Set("{a}", "{b}\\x");
  // With {b} set before {a}, the {b} brought in by {a} arrives after its own line has run, so it
  // stays.
  EXPECT_EQ(ExpandPlaceholders("{a}", reversed), "{b}\\x");
  TPlaceholders empty;
  empty.Set("", "never"); // an empty name matches nothing
  empty.Set("{desktop}", "");
  // An empty value removes the placeholder and leaves the text around it.
  EXPECT_EQ(ExpandPlaceholders("{desktop}\\a", empty), "\\a");
}

TEST(Placeholders, DoubleByteCharactersAreNeverSplit) {
  // Shift-JIS: 0x95 0x5C is one character whose second byte is a backslash; 0x81 0x7B ends in "{".
  TLeadBytes sjis;
  // Marks 0x81 to 0x9F as lead bytes, which covers both characters used below.
  for (unsigned b = 0x81; b <= 0x9F; ++b)
    sjis[b] = true;
  EXPECT_TRUE(EndsWithBackslash("C:\\a\\"));
  EXPECT_TRUE(EndsWithBackslash("C:\\\x95\x5C"));        // as single bytes
  EXPECT_FALSE(EndsWithBackslash("C:\\\x95\x5C", sjis)); // as the character it is
  EXPECT_TRUE(EndsWithBackslash("C:\\\x95\x5C\\", sjis));
  EXPECT_EQ(IncludeTrailingBackslash("C:\\\x95\x5C", sjis), "C:\\\x95\x5C\\");
  // An empty path gets a lone backslash; a path that already ends in one is returned unchanged.
  EXPECT_EQ(IncludeTrailingBackslash(""), "\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\"), "C:\\");

  TPlaceholders table;
  table.Set("{app}", "X");
  EXPECT_EQ(ExpandPlaceholders("\x81{app}", table), "\x81X");           // single-byte: replaced
  EXPECT_EQ(ExpandPlaceholders("\x81{app}", table, sjis), "\x81{app}"); // "{" belongs to 0x81
  // 0x95 0x5C is stepped over as one character, so the {app} right after it is still found.
  EXPECT_EQ(ExpandPlaceholders("\x95\x5C{app}", table, sjis), "\x95\x5CX");
}

TEST(Placeholders, VirtualStoreDropsTheDriveOnly) {
  const std::string local = "C:\\users\\me\\AppData\\Local";
  // The result is the local folder, then \VirtualStore, then the install path with its drive
  // letter and colon removed; an empty path or a bare drive adds nothing after VirtualStore.
  EXPECT_EQ(VirtualStorePathOf(local, ""), local + "\\VirtualStore");
  EXPECT_EQ(VirtualStorePathOf(local, "C:\\Program Files\\Abc"),
            local + "\\VirtualStore\\Program Files\\Abc");
  EXPECT_EQ(VirtualStorePathOf(local, "D:\\MT4"), local + "\\VirtualStore\\MT4");
  // A UNC path has no drive letter, so it is appended whole and its leading double backslash
  // follows VirtualStore directly.
  EXPECT_EQ(VirtualStorePathOf(local, "\\\\server\\share\\MT4"),
            local + "\\VirtualStore\\\\server\\share\\MT4");
  EXPECT_EQ(VirtualStorePathOf(local, "D:"), local + "\\VirtualStore");
  // With an empty local folder, the result starts at the separator.
  EXPECT_EQ(VirtualStorePathOf("", "D:\\MT4"), "\\VirtualStore\\MT4");
}

} // namespace
} // namespace eapack
