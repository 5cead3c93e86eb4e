#pragma once
#include <optional>
#include <string>

namespace eapack {

// The package keeps its strings in the Windows ANSI code page. The tool writes and reads them as
// Windows-1252, the code page of western Windows installations; manifests and output are UTF-8.

// The Windows-1252 bytes of a UTF-8 text; empty when the text is not valid UTF-8 or holds a
// character that Windows-1252 cannot store (`bad` then names that character).
std::optional<std::string> Utf8ToAnsi(const std::string &utf8, std::string *bad = nullptr);
// UTF-8 of Windows-1252 bytes (the five unassigned bytes become the control characters of the same
// number, as Windows converts them).
std::string AnsiToUtf8(const std::string &ansi);
// Valid UTF-8 from any bytes: invalid sequences become U+FFFD.
std::string SanitizeUtf8(const std::string &bytes);
// True when the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string &bytes);

} // namespace eapack
