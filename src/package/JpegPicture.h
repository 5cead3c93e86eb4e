#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"

namespace eapack {

// A picture that cannot be decoded.
class EPictureError : public Exception {
  using Exception::Exception;
};

// A JPEG picture: the file image exactly as it was read (so that it can be stored again unchanged)
// and its decoded pixels. An empty picture has no file image and a size of 0 x 0.
class TJpegPicture {
public:
  // Pictures larger than this are refused before any pixel memory is taken.
  static constexpr std::int64_t kMaxPixels = 32 * 1024 * 1024;
  static constexpr std::int32_t kMaxSide = 16384;

  TJpegPicture() = default;

  // Takes the bytes of a JPEG file and decodes them. An empty buffer gives the empty picture. Raises
  // EPictureError when the bytes are not a JPEG file that can be decoded; the picture is then empty.
  void LoadFromBuffer(std::vector<std::uint8_t> fileImage);
  // The next `count` bytes of the stream as a JPEG file; raises EReadError when fewer are left.
  void LoadFromStream(TStream &stream, std::int64_t count);
  // Writes the file image as it was read.
  void SaveToStream(TStream &stream) const;
  void Clear();

  bool Empty() const { return FileImage_.empty(); }
  const std::vector<std::uint8_t> &FileImage() const { return FileImage_; }
  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  // Rows from top to bottom, 3 bytes (red, green, blue) per pixel, no padding.
  const std::vector<std::uint8_t> &Pixels() const { return Pixels_; }

private:
  std::vector<std::uint8_t> FileImage_;
  std::vector<std::uint8_t> Pixels_;
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
};

} // namespace eapack
