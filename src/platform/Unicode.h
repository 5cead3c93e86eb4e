#pragma once
#include <exception>
#include <string>

namespace eapack {

// Conversions at the Win32 boundary. The package's strings are bytes in the ANSI code page.
std::wstring AnsiToWide(const std::string &text);
std::string WideToAnsi(const std::wstring &text);
std::wstring Utf8ToWide(const std::string &text);
std::string WideToUtf8(const std::wstring &text);
// The package's ANSI bytes as UTF-8, for log lines.
std::string Utf8FromAnsi(const std::string &text);

// The text of a failure, for a message box or a log line: the one place that decodes exception
// messages. They are UTF-8 where they were made from the system's wide strings, and ANSI where they
// carry the package's paths: a message that is valid UTF-8 is read as UTF-8, any other in the ANSI
// code page.
std::wstring ExceptionText(const std::exception &error);
std::string ExceptionUtf8(const std::exception &error);
// The message of GetLastError() or of the given error code, without the trailing line break.
std::string SystemErrorMessage(unsigned long code);

} // namespace eapack
