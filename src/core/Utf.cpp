/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and re-encoding it with
 * the two append helpers. The UTF-8 decoder checks each byte of a sequence as it reads it. It
 * emits a replacement as soon as a byte falls outside the allowed range, and never reads past the
 * end of the input.
 */
#include "core/Utf.h"

#include <cstdint>

namespace eapack {

namespace {
void AppendUtf16(std::u16string &out, std::uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 becomes 0xF600 after the subtraction, giving the units 0xD83D and 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string &out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC gives the bytes 0xE2 0x82 0xAC.
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    // Length of the sequence and the valid range of its second byte (Unicode table 3-7): the
    // narrowed ranges exclude overlong forms, surrogates and values above U+10FFFF.
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    std::uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      cp = b0 & 0x0F;
      if (b0 == 0xE0)
        low = 0xA0;
      else if (b0 == 0xED)
        high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      cp = b0 & 0x07;
      if (b0 == 0xF0)
        low = 0x90;
      else if (b0 == 0xF4)
        high = 0x8F;
    } else {
      // Continuation bytes 0x80..0xBF and the lead bytes 0xC0, 0xC1 and 0xF5..0xFF start no
      // sequence; each one becomes a single replacement.
      out.push_back(kReplacementChar);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < length; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      const auto b = static_cast<std::uint8_t>(text[j]);
      if (b < low || b > high) {
        ok = false;
        break;
      }
      // Only the second byte has a narrowed range; every later continuation byte may be anywhere
      // in 0x80..0xBF.
      low = 0x80;
      high = 0xBF;
      cp = cp << 6 | (b & 0x3F);
    }
    if (ok)
      AppendUtf16(out, cp);
    else
      out.push_back(kReplacementChar); // the bytes consumed so far form one maximal subpart
    // On failure, j stops at the byte that broke the sequence, and that byte is decoded afresh: E2
    // 82 41 gives one replacement and then 'A'.
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacementChar;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

} // namespace eapack
