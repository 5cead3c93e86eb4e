#pragma once
#include <exception>
#include <string>

namespace eapack {

// Conversions at the Win32 boundary. The programs hold texts and paths in UTF-8 and call the
// system's wide functions, so that any name reaches the disk, the registry and the screen as it is.
std::wstring Utf8ToWide(const std::string &text);
std::string WideToUtf8(const std::wstring &text);

// The text of a failure, for a message box or a log line: messages are UTF-8 (an ill-formed
// sequence shows as U+FFFD).
std::wstring ExceptionText(const std::exception &error);
std::string ExceptionUtf8(const std::exception &error);
// The message of the given error code, in UTF-8, without the trailing line break.
std::string SystemErrorMessage(unsigned long code);

} // namespace eapack
