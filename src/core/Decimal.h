#pragma once
// Decimal digits without the C library's formatted output, which would bring its whole printf
// machinery into the installer stub.
#include <charconv>
#include <cstdint>
#include <string>

namespace eapack {

// Appends `value` in decimal, zero-padded on the left to at least `minDigits` digits.
inline void AppendDecimal(std::string &text, std::uint64_t value, std::size_t minDigits = 1) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  if (count < minDigits)
    text.append(minDigits - count, '0');
  text.append(digits, count);
}

} // namespace eapack
