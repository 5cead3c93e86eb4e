#include "linklabel/UniUtils.h"

namespace eapack {

std::u16string TStringTools::RemoveLineBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// Same result as searching the whole text again after each replacement, in linear time: an occurrence
// that a replacement creates can only begin within the last oldText.size() - 1 characters before it,
// so the replacement is fed back through the matcher. A replacement that is not shorter than what it
// replaces could create occurrences without end; its text is then taken as it stands.
bool TStringTools::ReplaceAll(std::u16string_view oldText, std::u16string_view newText,
                              std::u16string &text) {
  if (oldText.empty() || text.find(oldText) == std::u16string::npos)
    return false;
  const bool rescan = newText.size() < oldText.size();
  std::u16string out;
  out.reserve(text.size());
  std::u16string pending; // replacement characters still to pass through the matcher, in reverse order
  std::size_t pos = 0;
  while (pos < text.size() || !pending.empty()) {
    char16_t c;
    if (!pending.empty()) {
      c = pending.back();
      pending.pop_back();
    } else {
      c = text[pos++];
    }
    out.push_back(c);
    if (out.size() >= oldText.size() &&
        std::u16string_view(out).substr(out.size() - oldText.size()) == oldText) {
      out.resize(out.size() - oldText.size());
      if (rescan)
        pending.append(newText.rbegin(), newText.rend());
      else
        out.append(newText);
    }
  }
  text = std::move(out);
  return true;
}

bool TStringTools::StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool TStringTools::EndsWith(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::u16string_view TStringTools::TrimRight(std::u16string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] < 33)
    --n;
  return text.substr(0, n);
}

} // namespace eapack
