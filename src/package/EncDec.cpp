/*
 * Turns any bytes into the printable scrambled form and back. It splits three bytes into four
 * 6-bit digits, writes each digit as one of kScrambleSymbols, and marks a missing third or second
 * byte with the padding symbol. kValues, built at compile time, reverses that table. MaskKey XORs
 * every key byte with kKeyMask, so applying it twice gives back the key.
 */
#include "package/EncDec.h"

#include <array>

namespace eapack {

namespace {
constexpr int kPad = 64;

// Symbol -> value; symbols outside the table count as 0.
constexpr std::array<std::uint8_t, 256> MakeValues() {
  std::array<std::uint8_t, 256> values{};
  // Index 64 is the padding symbol, so it reads back as kPad and decoding can detect it.
  for (int i = 0; i < 65; ++i)
    values[static_cast<std::uint8_t>(kScrambleSymbols[i])] = static_cast<std::uint8_t>(i);
  return values;
}
constexpr std::array<std::uint8_t, 256> kValues = MakeValues();
} // namespace

std::string ScrambleText(const std::string &bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    const std::uint8_t b1 = left > 1 ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
    const std::uint8_t b2 = left > 2 ? static_cast<std::uint8_t>(bytes[i + 2]) : 0;
    const int d0 = b0 >> 2;
    const int d1 = ((b0 & 3) << 4) | (b1 >> 4);
    // For a last group of 1 byte, such as 0xFF, the digits are 63 and 48, followed by two padding
    // symbols.
    const int d2 = left > 1 ? ((b1 & 15) << 2) | (b2 >> 6) : kPad;
    const int d3 = left > 2 ? b2 & 63 : kPad;
    out += kScrambleSymbols[d0];
    out += kScrambleSymbols[d1];
    out += kScrambleSymbols[d2];
    out += kScrambleSymbols[d3];
  }
  return out;
}

std::string UnscrambleText(const std::string &text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  const std::size_t length = text.size();
  // Groups start at 0, 4, 8, ... while the start lies before the last symbol: a single symbol left
  // after the last full group is ignored.
  for (std::size_t i = 0; i + 1 < length; i += 4) {
    int d[4];
    for (std::size_t k = 0; k < 4; ++k)
      d[k] = i + k < length ? kValues[static_cast<std::uint8_t>(text[i + k])] : kPad;
    // Bits above the low 8 are lost when cast to char, so only d0's low six bits and d1's top two
    // bits remain.
    out += static_cast<char>((d[0] << 2) | ((d[1] >> 4) & 3));
    if (d[2] == kPad)
      continue;
    out += static_cast<char>((d[1] << 4) | ((d[2] >> 2) & 15));
    if (d[3] != kPad)
      out += static_cast<char>((d[2] << 6) | (d[3] & 63));
  }
  return out;
}

TCipherKey MaskKey(const TCipherKey &key) {
  TCipherKey out{};
  for (std::size_t i = 0; i < key.size(); ++i)
    out[i] = static_cast<std::uint8_t>(key[i] ^ kKeyMask);
  return out;
}

} // namespace eapack
