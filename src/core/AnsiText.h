#pragma once
// Texts in 8-bit code pages. The programs hold every text in UTF-8; strings that older data keep in
// the Windows ANSI code page are converted as they are read.
#include <string>
#include <string_view>

namespace eapack {

// UTF-8 of bytes in the system's ANSI code page; on a system without one, Windows-1252 (the code
// page of western Windows installations).
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 of Windows-1252 bytes (the five unassigned bytes become the control characters of the same
// number, as Windows converts them).
std::string Windows1252ToUtf8(std::string_view ansi);
// Valid UTF-8 from any bytes: invalid sequences become U+FFFD.
std::string SanitizeUtf8(const std::string &bytes);
// True when the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// True when every byte is below 0x80: the same text in UTF-8 and in every ANSI code page.
bool IsAscii(std::string_view text);

} // namespace eapack
