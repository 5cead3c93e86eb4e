#include "platform/Unicode.h"

#include "platform/Win.h"

namespace eapack {

namespace {
std::wstring ToWide(UINT codePage, const std::string &text) {
  if (text.empty())
    return {};
  const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
  return result;
}

// `lossy`, when given, is set when a character had to be replaced.
std::string FromWide(UINT codePage, const std::wstring &text, bool *lossy = nullptr) {
  if (lossy)
    *lossy = false;
  if (text.empty())
    return {};
  // UTF-8 takes neither the flag nor the question; it loses nothing.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL *used = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, used);
  std::string result(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), result.data(), n, nullptr,
                      used);
  if (lossy)
    *lossy = usedDefault != FALSE;
  return result;
}
} // namespace

std::wstring AnsiToWide(const std::string &text) { return ToWide(CP_ACP, text); }
std::string WideToAnsi(const std::wstring &text) { return FromWide(CP_ACP, text); }

std::optional<std::string> ExactAnsi(const std::wstring &text) {
  bool lossy = false;
  std::string ansi = FromWide(CP_ACP, text, &lossy);
  if (lossy || AnsiToWide(ansi) != text)
    return std::nullopt;
  return ansi;
}

std::optional<std::string> AnsiPath(const std::wstring &path) {
  if (std::optional<std::string> exact = ExactAnsi(path))
    return exact;
  const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n == 0)
    return std::nullopt;
  std::wstring shortPath(n, L'\0');
  const DWORD got = GetShortPathNameW(path.c_str(), shortPath.data(), n);
  if (got == 0 || got >= n)
    return std::nullopt;
  shortPath.resize(got);
  return ExactAnsi(shortPath);
}
std::wstring Utf8ToWide(const std::string &text) { return ToWide(CP_UTF8, text); }
std::string WideToUtf8(const std::wstring &text) { return FromWide(CP_UTF8, text); }
std::string Utf8FromAnsi(const std::string &text) { return WideToUtf8(AnsiToWide(text)); }

std::wstring ExceptionText(const std::exception &error) {
  const std::string message = error.what();
  const bool utf8 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, message.data(),
                                        static_cast<int>(message.size()), nullptr, 0) > 0;
  return utf8 || message.empty() ? Utf8ToWide(message) : AnsiToWide(message);
}

std::string ExceptionUtf8(const std::exception &error) { return WideToUtf8(ExceptionText(error)); }

std::string SystemErrorMessage(unsigned long code) {
  wchar_t *buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : L"error " + AnsiToWide(std::to_string(code));
  if (buffer)
    LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return WideToAnsi(text);
}

} // namespace eapack
