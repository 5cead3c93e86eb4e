/*
 * Builds a PNG file for an RGB image with no compression library, plus the two checksums it needs.
 * EncodePng appends the signature and then IHDR, IDAT and IEND chunks. PutChunk frames each chunk
 * as a big-endian length, the type, the data and a CRC-32 of type and data. The pixel rows, each
 * prefixed with filter byte 0, go into a zlib stream of stored deflate blocks, which ends with
 * their Adler-32.
 */
#include "e2e/Png.h"

#include <algorithm>
#include <array>

namespace eapack::e2e {

namespace {

// Writes big-endian, as PNG and zlib store integers: 0x0102A0FF gives 01 02 A0 FF.
void Put32(std::vector<std::uint8_t> &out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t> &out, const char (&type)[5], const std::vector<std::uint8_t> &data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its span starts after the length
  // field.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace

// Computes a reflected CRC-32 with inversion before and after, so passing an earlier result as crc
// continues it over further bytes.
std::uint32_t Crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc) {
  // The table is built once, on the first call.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(const std::uint8_t *data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Both sums are reduced after every byte, so they stay below 65521 and cannot overflow.
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::vector<std::uint8_t> EncodePng(const TRgbImage &image) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(image.Width));
  Put32(header, static_cast<std::uint32_t>(image.Height));
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter method, no interlace
  PutChunk(out, "IHDR", header);

  // Each row starts with its filter type, 0 (none).
  const std::size_t rowSize = static_cast<std::size_t>(image.Width) * 3;
  std::vector<std::uint8_t> raw;
  raw.reserve((rowSize + 1) * static_cast<std::size_t>(image.Height));
  for (int y = 0; y < image.Height; ++y) {
    raw.push_back(0);
    // Pixels must hold Width * 3 * Height bytes, because the rows are copied from it unchecked.
    const auto row =
        image.Pixels.begin() + static_cast<std::ptrdiff_t>(rowSize * static_cast<std::size_t>(y));
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowSize));
  }

  // zlib: header, stored blocks of at most 65535 bytes, Adler-32 of the raw data.
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  std::size_t at = 0;
  // A do-while loop, so empty raw data (height 0) still yields one final block of length 0.
  do {
    // For example, 300x300 gives 901 * 300 = 270300 raw bytes: four full blocks of 65535 and a
    // last one of 8160.
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    // The first byte sets the BFINAL bit only on the last block, and block type 00 means stored.
    zlib.push_back(last ? 1 : 0);
    // LEN and then its one's complement NLEN, each little-endian as deflate stores them.
    zlib.push_back(static_cast<std::uint8_t>(length));
    zlib.push_back(static_cast<std::uint8_t>(length >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~length));
    zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // The Adler-32 of the uncompressed bytes, big-endian, ends the zlib stream.
  Put32(zlib, Adler32(raw.data(), raw.size()));
  PutChunk(out, "IDAT", zlib);
  // IEND carries no data, so its CRC covers only its type.
  PutChunk(out, "IEND", {});
  return out;
}

} // namespace eapack::e2e
