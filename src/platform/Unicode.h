#pragma once
#include <string>

namespace eapack {

// Conversions at the Win32 boundary. The package's strings are bytes in the ANSI code page.
std::wstring AnsiToWide(const std::string &text);
std::string WideToAnsi(const std::wstring &text);
std::wstring Utf8ToWide(const std::string &text);
std::string WideToUtf8(const std::wstring &text);
// The message of GetLastError() or of the given error code, without the trailing line break.
std::string SystemErrorMessage(unsigned long code);

} // namespace eapack
