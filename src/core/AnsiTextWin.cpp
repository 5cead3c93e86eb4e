/*
 * Converts text in the system's active code page to UTF-8 by going through UTF-16. Pure ASCII is
 * returned as it is, since it is already UTF-8.
 */
#include <windows.h>

#include "core/AnsiText.h"

namespace eapack {

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi))
    return std::string(ansi);
  const int size = static_cast<int>(ansi.size());
  // Each conversion takes two calls: the first, with no buffer, gives the length, and the second
  // fills the sized string.
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), wideLength);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
  return out;
}

} // namespace eapack
