#include "platform/Unicode.h"

#include "core/Utf.h"
#include "platform/Win.h"

namespace eapack {

// The portable converters: every ill-formed part becomes one U+FFFD, as Unicode recommends, where
// some systems that emulate Windows swallow the characters after it.
std::wstring Utf8ToWide(const std::string &text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return {wide.begin(), wide.end()};
}

std::string WideToUtf8(const std::wstring &text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

std::wstring ExceptionText(const std::exception &error) { return Utf8ToWide(error.what()); }

std::string ExceptionUtf8(const std::exception &error) { return WideToUtf8(ExceptionText(error)); }

std::string SystemErrorMessage(unsigned long code) {
  wchar_t *buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : L"error " + Utf8ToWide(std::to_string(code));
  if (buffer)
    LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return WideToUtf8(text);
}

} // namespace eapack
