/*
 * Assembles installer images field by field for tests, and adds two helpers: loading an image into
 * an installer object and encoding a JPEG with libjpeg. The builder owns one memory stream and a
 * tag adapter writing into it. The constructor lays down the stub, its start pointer and the
 * magic; each chained call then appends a tagged field, a group boundary or raw bytes; Finish
 * writes the closing end marker and returns the bytes.
 */
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/Streams.h"
#include "package/EncDec.h"
#include "package/PvClasses.h"
#include "package/TagStreams.h"

namespace eapack::test {

// Builds an installer image for tests: a stub of `stubSize` bytes whose offset 136 names where the
// appended data begins, then the magic and whatever fields the test writes.
class TPackageBuilder {
public:
  explicit TPackageBuilder(std::uint32_t magic = kPackageMagic, std::size_t stubSize = 256)
      : Data_(std::vector<std::uint8_t>(stubSize, 0x90)), Adapter_(Data_) {
    // A little-endian start pointer: with the default 256 the bytes at 136 to 139 become 00 01 00
    // 00. The stub must be longer than 139 bytes for these writes to land inside it.
    const auto start = static_cast<std::uint32_t>(stubSize);
    for (int i = 0; i < 4; ++i)
      Data_.Data()[136 + i] = static_cast<std::uint8_t>(start >> (8 * i));
    // Moves to the end so the magic is appended right after the stub, at offset stubSize.
    Data_.Seek(0, TSeekOrigin::End);
    Adapter_.WriteMagic(magic);
  }
  TPackageBuilder(const TPackageBuilder &) = delete;
  TPackageBuilder &operator=(const TPackageBuilder &) = delete;

  // Stores ScrambleText's result under the tag, not the plain text.
  TPackageBuilder &Scrambled(std::int32_t tag, const std::string &text) {
    Adapter_.WriteString(tag, ScrambleText(text));
    return *this;
  }
  TPackageBuilder &String(std::int32_t tag, const std::string &bytes) {
    Adapter_.WriteString(tag, bytes);
    return *this;
  }
  TPackageBuilder &Integer(std::int32_t tag, std::int32_t value) {
    Adapter_.WriteInteger(tag, value);
    return *this;
  }
  TPackageBuilder &Bool(std::int32_t tag, std::uint8_t value) {
    Adapter_.WriteBool(tag, value);
    return *this;
  }
  TPackageBuilder &Block(std::int32_t tag, const std::vector<std::uint8_t> &bytes) {
    TMemoryStream source(bytes);
    // The whole vector is written as the block, its length narrowed to 32 bits.
    Adapter_.WriteStream(tag, source, static_cast<std::int32_t>(bytes.size()));
    return *this;
  }
  TPackageBuilder &Begin(std::int32_t tag) {
    Adapter_.BeginGroup(tag);
    return *this;
  }
  TPackageBuilder &End() {
    Adapter_.EndGroup();
    return *this;
  }
  // Bytes as they stand: fields of unusual types, broken lengths.
  TPackageBuilder &Raw(const std::vector<std::uint8_t> &bytes) {
    Data_.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return *this;
  }

  // A file entry with every field set.
  TPackageBuilder &File(const std::string &target, std::int32_t dataSize, std::int32_t dataOffset) {
    // The timestamps are fixed values, so every image built this way has the same bytes; the empty
    // shortcut is still written through the scrambling.
    return Begin(kTagFile)
        .Scrambled(kFileTarget, target)
        .Integer(kFileCreatedLow, 0x11111111)
        .Integer(kFileCreatedHigh, 0x01D00000)
        .Integer(kFileModifiedLow, 0x22222222)
        .Integer(kFileModifiedHigh, 0x01D10000)
        .Scrambled(kFileShortcut, "")
        .Integer(kFileDataSize, dataSize)
        .Integer(kFileDataOffset, dataOffset)
        .Bool(kFileKeepNewer, 1)
        .Bool(kFileKeepOnUninstall, 0)
        .End();
  }

  std::size_t Size() const { return Data_.Data().size(); }
  // The image, closed by an end marker unless asked otherwise.
  std::vector<std::uint8_t> Finish(bool endMarker = true) {
    // Finish(false) returns the image without its closing marker, for tests of images that end
    // early; calling Finish twice with the default writes a second marker.
    if (endMarker)
      Adapter_.EndGroup();
    return Data_.Data();
  }

private:
  // Declared before Adapter_ so it is constructed first, since Adapter_ is initialized from it.
  TMemoryStream Data_;
  TTagStreamAdapter Adapter_;
};

// Loads an image into a fresh installer data object.
inline void LoadImage(TPvInstall &install, const std::vector<std::uint8_t> &image) {
  TMemoryStream stream(image);
  install.LoadFromStream(stream);
}

using TRgb = std::array<std::uint8_t, 3>;

// A JPEG file made with libjpeg's compressor, pixel by pixel from `color`.
inline std::vector<std::uint8_t> EncodeJpeg(int width, int height,
                                            const std::function<TRgb(int x, int y)> &color,
                                            bool progressive = false, int quality = 95) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  // in_color_space is set before jpeg_set_defaults because libjpeg derives its defaults from it.
  jpeg_create_compress(&cinfo);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer itself and fills in its address and size when compression
  // finishes; the bytes are copied out and the buffer freed below.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // One packed RGB row reused for every line: pixel x takes bytes 3x to 3x+2, so width 4 needs 12
  // bytes.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const TRgb c = color(x, y);
      std::copy(c.begin(), c.end(), row.begin() + 3 * x);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> file(out, out + size);
  std::free(out);
  return file;
}

} // namespace eapack::test
