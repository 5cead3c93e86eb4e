/*
 * Without a system code page, ANSI text is read as Windows-1252.
 */
#include "core/AnsiText.h"

namespace eapack {

std::string AnsiToUtf8(std::string_view ansi) { return Windows1252ToUtf8(ansi); }

} // namespace eapack
