/*
 * Converts Windows-1252 bytes to UTF-8 and checks or repairs UTF-8 text. Windows1252ToUtf8 maps
 * each byte to one code point, taking bytes 0x80 to 0x9F from the 32-entry table and every other
 * byte as its own value, and encodes it with AppendUtf8. SanitizeUtf8 and IsValidUtf8 both walk
 * the bytes with DecodeUtf8, which moves at least one byte on every call, so each walk ends. The
 * functions share no state.
 */
#include "core/AnsiText.h"

#include <array>
#include <cstdint>

namespace eapack {

namespace {

// Code points of bytes 0x80 to 0x9F; the others equal their byte value.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks 1 to 4 bytes by the code point's range and puts its bits behind the lead marker. For
// example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9. It does not reject
// surrogates or values above 0x10FFFF.
void AppendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at `i`; returns false for an invalid sequence (i then steps one byte).
bool DecodeUtf8(std::string_view s, std::size_t &i, char32_t &c) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  // `extra` counts the continuation bytes to come, and `min` is the smallest code point that needs
  // that many bytes, so longer (overlong) forms can be rejected.
  int extra = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
    ++i;
    return false;
  }
  // Because i < size, at least one byte is left. For example, "\xE2\x82" at i = 0 leaves 2 bytes,
  // which is not more than extra = 2, so the sequence is cut short.
  if (s.size() - i <= static_cast<std::size_t>(extra)) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    // Each continuation byte adds its low 6 bits.
    c = c << 6 | (b & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values beyond Unicode, and UTF-16
  // surrogates.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    // Only the lead byte is consumed, so the following bytes are examined again. In SanitizeUtf8
    // each leftover continuation byte then gets its own U+FFFD.
    ++i;
    return false;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

} // namespace

std::string Windows1252ToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Bytes below 0x80 and from 0xA0 up already equal their code points. For example, 0xE9 becomes
    // C3 A9.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char32_t>(b));
  }
  return out;
}

std::string SanitizeUtf8(const std::string &bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    char32_t c = 0;
    // A valid sequence is copied byte for byte; this is the same as re-encoding it, because
    // overlong forms were rejected. An invalid byte becomes EF BF BD.
    if (DecodeUtf8(bytes, i, c))
      out.append(bytes, start, i - start);
    else
      AppendUtf8(out, 0xFFFD);
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// Empty input counts as valid.
bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    if (!DecodeUtf8(bytes, i, c))
      return false;
  }
  return true;
}

} // namespace eapack
