#pragma once
// Folder placeholders of target paths ("{app}\x.txt", "{metatrader}\experts\x.ex4") and their
// expansion. Strings are UTF-8, in which no byte of a longer character is a brace or a backslash;
// for bytes in a double-byte code page, a TLeadBytes table keeps every match and every test on
// character boundaries.
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Ascii.h" // AsciiLower, which callers use on the names and paths they expand
#include "package/PlaceholderNames.h"

namespace eapack {

// The lead bytes of the ANSI code page's double-byte characters; none in a single-byte code page.
using TLeadBytes = std::bitset<256>;

// The ordered name=value table. Names keep their braces and are matched without regard to the
// case of ASCII letters; each name occurs once.
class TPlaceholders {
public:
  struct TLine {
    std::string Name;
    std::string Value;
  };

  void Clear() { Lines_.clear(); }
  // Replaces the value of the line with that name in place, or appends a new line.
  void Set(const std::string &name, const std::string &value);
  // The value of the line with that name, or nothing.
  std::optional<std::string> Value(const std::string &name) const;
  const std::vector<TLine> &Lines() const { return Lines_; }
  std::size_t Count() const { return Lines_.size(); }
  // The lines as "name=value".
  std::vector<std::string> Text() const;

private:
  std::vector<TLine> Lines_;
};

// Every occurrence of each line's name, line by line in table order, replaced by its value; text
// brought in by an earlier value is subject to the later lines. Braces that name no placeholder
// stay as they are.
std::string ExpandPlaceholders(const std::string &text, const TPlaceholders &table,
                               const TLeadBytes &leadBytes = {});

// The per-user VirtualStore folder that stands for `path`: `localAppData` + "\VirtualStore", then
// the path without its drive letter and colon (a UNC path whole, so two backslashes follow); the
// root itself for the empty path.
std::string VirtualStorePathOf(const std::string &localAppData, const std::string &path);

// True when the text ends with a backslash that is a character of its own (not the second byte of
// a double-byte character).
bool EndsWithBackslash(const std::string &text, const TLeadBytes &leadBytes = {});
// The text with a backslash appended unless it already ends with one ("" becomes "\").
std::string IncludeTrailingBackslash(const std::string &text, const TLeadBytes &leadBytes = {});

} // namespace eapack
