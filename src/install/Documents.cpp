#include "install/Documents.h"

namespace eapack {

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
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
    ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
    --last;
  return text.substr(first, last - first);
}

bool IsWebLinkAddress(const std::string &address) {
  return !address.empty() && address != "mailto:" && address != "http://" && address != "https://";
}

std::string WebLinkText(const std::string &address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\n\r\n";
}

namespace {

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
