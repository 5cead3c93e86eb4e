#pragma once
#include <exception>
#include <optional>
#include <string>

namespace eapack {

// Conversions at the Win32 boundary. The package's strings are bytes in the ANSI code page.
std::wstring AnsiToWide(const std::string &text);
// Without best-fit mapping: a character the code page lacks becomes "?", never a look-alike ("l" for
// "ł"), so that a path converted so names no other file but none at all.
std::string WideToAnsi(const std::wstring &text);
// The text in the ANSI code page when every character has its own there; nothing otherwise.
std::optional<std::string> ExactAnsi(const std::wstring &text);
// A path from the system in the ANSI code page: as it is when it converts exactly, else its short
// (8.3) form when the file system keeps one that does; nothing when neither does (or the path does
// not exist and does not convert).
std::optional<std::string> AnsiPath(const std::wstring &path);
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
