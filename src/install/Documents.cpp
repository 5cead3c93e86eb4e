/*
 * Text builders for the installed documents and Internet shortcuts: they turn line breaks into CR
 * LF, trim blanks, wrap non-ASCII text as RTF, percent-encode link bytes and form the website and
 * mailto addresses that the file writers save.
 */
#include "install/Documents.h"

#include "core/AnsiText.h"
#include "core/Utf.h"
#include "package/PvProduct.h"

namespace eapack {

// Empty content gives empty output; otherwise every break becomes CR LF and a final one is added,
// e.g. "a\rb\n\r\nc" gives "a\r\nb\r\n\r\nc\r\n".
std::string TextLines(const std::string &content) {
  std::string out;
  out.reserve(content.size() + content.size() / 32 + 2);
  std::size_t i = 0;
  while (i < content.size()) {
    const std::size_t end = content.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      out.append(content, i, std::string::npos);
      out += "\r\n";
      break;
    }
    out.append(content, i, end - i);
    out += "\r\n";
    i = end + (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

std::string TrimBlanks(const std::string &text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  // Bytes are compared unsigned, so UTF-8 bytes of 0x80 and above are never trimmed.
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
    --last;
  return text.substr(first, last - first);
}

bool IsWebLinkAddress(const std::string &address) {
  // Exact, case-sensitive comparisons: only these three literal spellings count as bare schemes.
  return !address.empty() && address != "mailto:" && address != "http://" && address != "https://";
}

std::string DocumentFileText(const std::string &content) {
  // Content that IsRichText or IsAscii accepts keeps its bytes; only its line breaks change.
  if (IsRichText(content) || IsAscii(content))
    return TextLines(content);
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n";
  const std::string lines = TextLines(content);
  for (const char16_t c : Utf8ToUtf16(lines)) {
    if (c == u'\r')
      continue;
    if (c == u'\n')
      out += "\\par\r\n";
    else if (c == u'\\' || c == u'{' || c == u'}')
      out += {'\\', static_cast<char>(c)};
    else if (c < 0x80)
      out += static_cast<char>(c);
    else // a signed 16-bit number, each half of a surrogate pair on its own, then "?" for readers without
         // Unicode
      out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
  }
  return out + "}\r\n";
}

std::string WebLinkText(const std::string &address) {
  static const char digits[] = "0123456789ABCDEF";
  std::string url;
  // A byte of 0x80 or above becomes % with two uppercase hex digits, e.g. 0xC3 gives %C3.
  for (const char c : address) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      url += c;
    else
      url += {'%', digits[b >> 4], digits[b & 15]};
  }
  return "[InternetShortcut]\r\nURL=" + url + "\r\n\r\n";
}

namespace {

// Only the text's letters are folded, so the prefix must be given in lowercase.
bool StartsWithIgnoringCase(const std::string &text, const std::string &prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

} // namespace

std::string WebsiteUrl(const std::string &website) {
  std::string address = TrimBlanks(website);
  if (address.empty())
    return {};
  // An address that names its scheme keeps it: "http://" in front of "https://..." would make a
  // link that leads nowhere.
  if (address.find("http://") != std::string::npos || StartsWithIgnoringCase(address, "http://") ||
      StartsWithIgnoringCase(address, "https://"))
    return address;
  return "http://" + address;
}

std::string ContactUrl(const std::string &contactName, const std::string &contactEmail) {
  if (TrimBlanks(contactEmail).empty())
    return {};
  return "mailto:" + (contactName.empty() ? contactEmail : contactName + " <" + contactEmail + ">");
}

} // namespace eapack
