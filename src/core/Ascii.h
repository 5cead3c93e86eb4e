#pragma once
// ASCII letter case: names that are compared without regard to the case of their ASCII letters
// only (placeholders, device names, the uninstaller's name), whatever the code page of the rest.
#include <string>
#include <type_traits>

namespace eapack {

// The small letter for an ASCII capital; every other unit (any byte of a multi-byte character
// included) unchanged.
template <class TChar>
requires std::is_same_v<TChar, char> || std::is_same_v<TChar, char16_t>
constexpr TChar AsciiLower(TChar c) {
  return c >= TChar('A') && c <= TChar('Z') ? static_cast<TChar>(c - TChar('A') + TChar('a')) : c;
}

// The text with its ASCII capitals folded to small letters; other bytes unchanged.
inline std::string AsciiLower(std::string text) {
  for (char &c : text)
    c = AsciiLower(c);
  return text;
}

} // namespace eapack
