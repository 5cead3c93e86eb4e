#include "package/JpegPicture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace eapack {

namespace {

// Progressive files may hold many scans that each cost a pass over the coefficients; a real
// picture has a dozen or so.
constexpr int kMaxScans = 500;
// libjpeg's own working memory (coefficient buffers of progressive files, for example).
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

using TAllocate = std::uint8_t *(*)(void *context, std::size_t size);

// Everything that libjpeg's error handler reaches. Plain data only: the handler leaves libjpeg by
// longjmp, which must not skip anything that has a destructor.
struct TDecodeState {
  jpeg_error_mgr Error; // first member: the handler finds the state through cinfo->err
  jpeg_progress_mgr Progress;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

TDecodeState *StateOf(j_common_ptr cinfo) { return reinterpret_cast<TDecodeState *>(cinfo->err); }

void Fail(j_common_ptr cinfo, const char *message) {
  TDecodeState *state = StateOf(cinfo);
  const std::size_t length = std::min(std::strlen(message), sizeof state->Message - 1);
  std::memcpy(state->Message, message, length);
  state->Message[length] = '\0';
  std::longjmp(state->Jump, 1);
}

// Replaces libjpeg's default, which prints and calls exit().
void ErrorExit(j_common_ptr cinfo) {
  TDecodeState *state = StateOf(cinfo);
  cinfo->err->format_message(cinfo, state->Message);
  std::longjmp(state->Jump, 1);
}

// Warnings (corrupt data that libjpeg can step over) are neither printed nor fatal.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    Fail(cinfo, "too many scans");
}

// Decodes a JPEG file into RGB pixels taken from `allocate`. Returns false with the reason in
// state->Message. The only function that calls setjmp: between it and any longjmp this frame holds
// nothing but pointers and plain data, and `allocate` has returned before libjpeg runs again.
bool Decode(const std::uint8_t *data, std::size_t size, TDecodeState *state, jpeg_decompress_struct *cinfo,
            TAllocate allocate, void *context, std::int32_t *width, std::int32_t *height) {
  cinfo->err = jpeg_std_error(&state->Error);
  state->Error.error_exit = ErrorExit;
  state->Error.emit_message = EmitMessage;
  state->Error.output_message = OutputMessage;
  state->Progress.progress_monitor = ProgressMonitor;
  if (setjmp(state->Jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  cinfo->progress = &state->Progress;
  cinfo->mem->max_memory_to_use = kMaxLibraryMemory;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);

  if (cinfo->image_width > static_cast<JDIMENSION>(TJpegPicture::kMaxSide) ||
      cinfo->image_height > static_cast<JDIMENSION>(TJpegPicture::kMaxSide) ||
      static_cast<std::int64_t>(cinfo->image_width) * cinfo->image_height > TJpegPicture::kMaxPixels)
    Fail(reinterpret_cast<j_common_ptr>(cinfo), "the picture is too large");
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  // Adobe's applications store CMYK inverted (0 = full ink) and say so with their marker.
  const bool inverted = cinfo->saw_Adobe_marker;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(cinfo);

  const std::size_t w = cinfo->output_width;
  const std::size_t h = cinfo->output_height;
  std::uint8_t *pixels = allocate(context, w * h * 3);
  if (pixels == nullptr)
    Fail(reinterpret_cast<j_common_ptr>(cinfo), "out of memory");
  JSAMPARRAY cmykRow = nullptr;
  if (cmyk)
    cmykRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                          static_cast<JDIMENSION>(w * 4), 1);
  while (cinfo->output_scanline < cinfo->output_height) {
    std::uint8_t *row = pixels + static_cast<std::size_t>(cinfo->output_scanline) * w * 3;
    if (!cmyk) {
      jpeg_read_scanlines(cinfo, &row, 1);
      continue;
    }
    jpeg_read_scanlines(cinfo, cmykRow, 1);
    const std::uint8_t *in = cmykRow[0];
    for (std::size_t x = 0; x < w; ++x, in += 4, row += 3) {
      const unsigned k = inverted ? in[3] : 255u - in[3];
      for (int c = 0; c < 3; ++c)
        row[c] = static_cast<std::uint8_t>((inverted ? in[c] : 255u - in[c]) * k / 255u);
    }
  }
  jpeg_finish_decompress(cinfo);
  *width = static_cast<std::int32_t>(w);
  *height = static_cast<std::int32_t>(h);
  jpeg_destroy_decompress(cinfo);
  return true;
}

std::uint8_t *AllocatePixels(void *context, std::size_t size) {
  try {
    auto *pixels = static_cast<std::vector<std::uint8_t> *>(context);
    pixels->resize(size);
    return pixels->data();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

} // namespace

void TJpegPicture::LoadFromBuffer(std::vector<std::uint8_t> fileImage) {
  Clear();
  if (fileImage.empty())
    return;
  std::vector<std::uint8_t> pixels;
  TDecodeState state;
  std::memset(&state, 0, sizeof state);
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (!Decode(fileImage.data(), fileImage.size(), &state, &cinfo, AllocatePixels, &pixels, &width, &height))
    throw EPictureError(std::string("Cannot decode the JPEG picture: ") + state.Message);
  FileImage_ = std::move(fileImage);
  Pixels_ = std::move(pixels);
  Width_ = width;
  Height_ = height;
}

void TJpegPicture::LoadFromStream(TStream &stream, std::int64_t count) {
  if (count < 0 || count > stream.Remaining())
    throw EReadError("Stream read error: a picture of " + std::to_string(count) + " bytes at position " +
                     std::to_string(stream.GetPosition()) + " runs past the end of the data");
  std::vector<std::uint8_t> fileImage(static_cast<std::size_t>(count));
  stream.ReadBuffer(fileImage.data(), count);
  LoadFromBuffer(std::move(fileImage));
}

void TJpegPicture::SaveToStream(TStream &stream) const {
  stream.WriteBuffer(FileImage_.data(), static_cast<std::int64_t>(FileImage_.size()));
}

void TJpegPicture::Clear() {
  FileImage_.clear();
  Pixels_.clear();
  Width_ = 0;
  Height_ = 0;
}

} // namespace eapack
