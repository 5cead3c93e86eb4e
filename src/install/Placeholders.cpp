/*
 * Holds the case-insensitive placeholder table, expands placeholders, and provides path helpers
 * that step through text one character at a time, so the second byte of a double-byte character is
 * never taken as the start of a match or as a backslash. TPlaceholders keeps its lines in the
 * order they were first set. ExpandPlaceholders runs ReplaceAllIgnoringCase once per line and
 * feeds each result into the next line. CharLength is the shared step: both the scanner and
 * EndsWithBackslash advance by it.
 */
#include "install/Placeholders.h"

#include "core/Ascii.h"

namespace eapack {

namespace {

bool SameIgnoringCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  return true;
}

bool IsLead(const TLeadBytes &leadBytes, char c) { return leadBytes[static_cast<unsigned char>(c)]; }

// The length of the character at `i`: 2 for a lead byte followed by another byte, else 1.
std::size_t CharLength(const std::string &text, std::size_t i, const TLeadBytes &leadBytes) {
  // A lead byte in the last position counts as one byte, so the index never steps past the end of
  // the text.
  return IsLead(leadBytes, text[i]) && i + 1 < text.size() ? 2 : 1;
}

bool MatchesAt(const std::string &text, std::size_t at, const std::string &name) {
  // Callers only pass `at` below text.size(), so this subtraction cannot wrap; a name that would
  // run past the end fails here instead of reading out of range.
  if (text.size() - at < name.size())
    return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(text[at + i]) != AsciiLower(name[i]))
      return false;
  return true;
}

std::string ReplaceAllIgnoringCase(const std::string &text, const std::string &name, const std::string &value,
                                   const TLeadBytes &leadBytes) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Matches are tried only at character starts, because the else branch advances by whole
    // characters; a matched name is skipped whole, and the inserted value is not rescanned in this
    // pass. Example: text "{APP}\x" with name "{app}" and value "C:\P" gives "C:\P\x".
    if (MatchesAt(text, i, name)) {
      out += value;
      i += name.size();
    } else {
      const std::size_t n = CharLength(text, i, leadBytes);
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

} // namespace

void TPlaceholders::Set(const std::string &name, const std::string &value) {
  for (auto &line : Lines_)
    if (SameIgnoringCase(line.Name, name)) {
      line.Value = value;
      return;
    }
  Lines_.push_back({name, value});
}

std::optional<std::string> TPlaceholders::Value(const std::string &name) const {
  for (const auto &line : Lines_)
    if (SameIgnoringCase(line.Name, name))
      return line.Value;
  return std::nullopt;
}

std::vector<std::string> TPlaceholders::Text() const {
  std::vector<std::string> text;
  text.reserve(Lines_.size());
  for (const auto &line : Lines_)
    text.push_back(line.Name + "=" + line.Value);
  return text;
}

std::string ExpandPlaceholders(const std::string &text, const TPlaceholders &table,
                               const TLeadBytes &leadBytes) {
  std::string result = text;
  for (const auto &line : table.Lines())
    if (!line.Name.empty()) // an empty name would match everywhere
      result = ReplaceAllIgnoringCase(result, line.Name, line.Value, leadBytes);
  return result;
}

std::string VirtualStorePathOf(const std::string &localAppData, const std::string &path) {
  std::string result = localAppData + "\\VirtualStore";
  if (path.size() >= 2 && path[1] == ':')
    result.append(path, 2);
  else
    result += path;
  return result;
}

bool EndsWithBackslash(const std::string &text, const TLeadBytes &leadBytes) {
  std::size_t i = 0, last = std::string::npos;
  while (i < text.size()) {
    last = i;
    i += CharLength(text, i, leadBytes);
  }
  // Example: "C:\" visits offsets 0, 1 and 2, and ends on a lone backslash, giving true; for "A",
  // a lead byte, then a backslash, the walk visits 0 and 1 only, so last is 1, not 2, giving
  // false; empty text leaves last at npos, giving false.
  return last != std::string::npos && last == text.size() - 1 && text[last] == '\\';
}

std::string IncludeTrailingBackslash(const std::string &text, const TLeadBytes &leadBytes) {
  return EndsWithBackslash(text, leadBytes) ? text : text + "\\";
}

} // namespace eapack
