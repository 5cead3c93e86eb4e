#pragma once
// Little-endian fields of the binary formats the programs read and write: PE headers, resources and
// certificate tables. The vector forms expect the caller to have checked the offset.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eapack {

inline std::uint32_t Le16At(const std::uint8_t *bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}
inline std::uint32_t Le32At(const std::uint8_t *bytes) { return Le16At(bytes) | Le16At(bytes + 2) << 16; }
inline void PutLe16(std::uint8_t *bytes, std::uint32_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void PutLe32(std::uint8_t *bytes, std::uint32_t value) {
  PutLe16(bytes, value);
  PutLe16(bytes + 2, value >> 16);
}

inline std::uint32_t Le16At(const std::vector<std::uint8_t> &bytes, std::size_t at) {
  return Le16At(&bytes[at]);
}
inline std::uint32_t Le32At(const std::vector<std::uint8_t> &bytes, std::size_t at) {
  return Le32At(&bytes[at]);
}
inline void PutLe16(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value) {
  PutLe16(&bytes[at], value);
}
inline void PutLe32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value) {
  PutLe32(&bytes[at], value);
}

} // namespace eapack
