#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace eapack {

// The bytes to store for a document file: RTF as it is; plain text in UTF-8 without its byte-order
// mark (text that is not UTF-8 is taken as ANSI, Windows-1252 where there is no Windows, and
// converted).
std::string PrepareDocument(const std::string &bytes);

// Empty when the bytes are a JPEG file that decodes, otherwise what is wrong with them.
std::string CheckBanner(const std::string &bytes);

// Empty when the banner (a JPEG file that decodes) fills most of the wizard's strip; otherwise what
// it leaves black and the size that fills the strip.
std::string BannerShapeWarning(const std::string &bytes);

// Empty when the installer has a text with this id, otherwise the problem.
std::string CheckTextId(std::int32_t id);

} // namespace eapack
