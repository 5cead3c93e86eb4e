#pragma once
// PNG files of screenshots: 8-bit RGB, the image data in stored (uncompressed) deflate blocks, which
// every viewer reads and which needs no compression library.
#include <cstdint>
#include <string>
#include <vector>

namespace eapack::e2e {

// Rows top to bottom, three bytes (red, green, blue) a pixel.
struct TRgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
};

std::uint32_t Crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t *data, std::size_t size);

// The bytes of the PNG file of the image.
std::vector<std::uint8_t> EncodePng(const TRgbImage &image);

} // namespace eapack::e2e
