/*
 * Turns the bytes of an origin.txt into a path, and compares such paths. DecodeOrigin converts the
 * bytes to UTF-16 through DecodeText and takes the first non-blank line. It accepts that line only
 * when IsUsable and IsAbsolute both hold. SameFolderPath compares two paths through
 * ComparableForm, which drops trailing separators, turns "/" into "\" and folds case with Upcase.
 * FindDataFolder runs that comparison over a list.
 */
#include "install/DataFolders.h"

#include "core/AnsiText.h"
#include "core/Utf.h"

namespace eapack {

namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    text.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  // An odd byte count leaves one byte over; it becomes a replacement character, which IsUsable
  // later rejects.
  if (bytes.size() % 2 != 0)
    text.push_back(kReplacementChar); // half a character
  return text;
}

std::u16string DecodeText(std::string_view bytes, const TAnsiDecoder &ansi) {
  if (bytes.substr(0, 2) == "\xFF\xFE")
    return DecodeUtf16(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF")
    return DecodeUtf16(bytes.substr(2), true);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return Utf8ToUtf16(bytes.substr(3));
  // A path holds no NUL: one means UTF-16 written without its mark.
  const std::size_t nul = bytes.find('\0');
  // The index of the first NUL gives the byte order: "C\0:\0" has it at index 1 and reads as
  // little-endian, while "\0C\0:" has it at index 0 and reads as big-endian.
  if (nul != std::string_view::npos)
    return DecodeUtf16(bytes, nul % 2 == 0);
  if (IsValidUtf8(bytes))
    return Utf8ToUtf16(bytes);
  // Without a decoder the result is a single replacement character, which IsUsable rejects, so
  // DecodeOrigin gives nothing.
  return ansi ? ansi(bytes) : std::u16string(1, kReplacementChar);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// NUL ends a line, so anything after a NUL character is not part of the path.
bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\0'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsUsable(std::u16string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    // Any control character, tab included, and any character that failed to decode make the path
    // unusable.
    if (c < 0x20 || c == kReplacementChar)
      return false;
    // A high surrogate followed by a low one is a valid pair, and both are stepped over; either
    // half on its own rejects the path.
    if (IsHighSurrogate(c) && i + 1 < path.size() && IsLowSurrogate(path[i + 1]))
      ++i;
    else if (IsHighSurrogate(c) || IsLowSurrogate(c))
      return false;
  }
  return true;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAbsolute(std::u16string_view path) {
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
                     path[1] == u':' && IsSeparator(path[2]);
  // "\\server" qualifies, but a third separator in a row does not.
  const bool unc = path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
  return drive || unc;
}

// The simple upper-case form of the letters whose case Windows folds in paths; pairs of small and
// capital letters that lie side by side have the capital first.
char16_t Upcase(char16_t c) {
  // Clears the low bit, so in ranges where each capital sits on an even code and its small letter
  // on the next odd code, both map to the even one.
  const auto pairFirst = [c] { return static_cast<char16_t>(c & ~1u); };
  if (c < 0x80)
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  // In these ranges each small letter lies 0x20 above its capital.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
    return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF)
    return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
      (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF))
    return pairFirst();
  // Here the pairs are shifted by one, with the capital on the odd code, so an even code is the
  // small letter and maps to the code below it.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return c % 2 == 0 ? static_cast<char16_t>(c - 1) : c;
  if (c == 0x3C2) // final sigma
    return 0x3A3;
  if (c == 0x3AC)
    return 0x386;
  if (c >= 0x3AD && c <= 0x3AF)
    return static_cast<char16_t>(c - 0x25);
  if (c == 0x3CC)
    return 0x38C;
  if (c == 0x3CD || c == 0x3CE)
    return static_cast<char16_t>(c - 0x3F);
  if (c >= 0x450 && c <= 0x45F)
    return static_cast<char16_t>(c - 0x50);
  return c;
}

std::u16string ComparableForm(std::u16string_view path) {
  // Trailing separators are dropped before folding, so "C:\MT4\" and "c:/mt4" both give "C:\MT4".
  while (!path.empty() && IsSeparator(path.back()))
    path.remove_suffix(1);
  std::u16string form;
  form.reserve(path.size());
  for (const char16_t c : path)
    form.push_back(IsSeparator(c) ? u'\\' : Upcase(c));
  return form;
}

} // namespace

std::optional<std::u16string> DecodeOrigin(std::string_view bytes, const TAnsiDecoder &ansi) {
  const std::u16string text = DecodeText(bytes, ansi);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsLineEnd(text[end]))
      ++end;
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && IsBlank(text[first]))
      ++first;
    while (last > first && IsBlank(text[last - 1]))
      --last;
    if (first < last) {
      const std::u16string_view line(text.data() + first, last - first);
      // Only the first non-blank line counts: if it is unusable or not absolute, the result is
      // nothing, even when a later line would qualify.
      if (!IsUsable(line) || !IsAbsolute(line))
        return std::nullopt;
      return std::u16string(line);
    }
    // Skips one line-end character; the second half of a CR LF pair then starts an empty line,
    // which the blank check passes over.
    start = end + 1;
  }
  return std::nullopt;
}

bool SameFolderPath(std::u16string_view a, std::u16string_view b) {
  return ComparableForm(a) == ComparableForm(b);
}

// The returned pointer points into folders and stays valid only while that vector is unchanged.
const TDataFolder *FindDataFolder(const std::vector<TDataFolder> &folders, std::u16string_view terminal) {
  for (const TDataFolder &folder : folders)
    if (SameFolderPath(folder.Origin, terminal))
      return &folder;
  return nullptr;
}

} // namespace eapack
