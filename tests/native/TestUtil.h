#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"

namespace eapack::test {

using Bytes = std::vector<std::uint8_t>;

// "03 00 00 00 04" -> bytes
inline Bytes Hex(const std::string &text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0)
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// Deterministic pseudo-random bytes.
inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto &b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return out;
}

inline std::string TestData(const std::string &name) { return std::string(EAPACK_TEST_DATA) + "/" + name; }

} // namespace eapack::test
