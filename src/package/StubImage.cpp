/*
 * Checks that a Windows PE image can serve as a stub and, when needed, moves its headers to
 * kStubPeOffset. LocateHeaders checks the MZ and PE signatures and sizes the header block from the
 * section count and optional header size. It also finds where the earliest section data begins.
 * PrepareStubImage moves that block within the header area and zeroes the bytes it vacated, while
 * CheckStubImage only verifies the offset.
 */
#include "package/StubImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/LittleEndian.h"

namespace eapack {

namespace {

constexpr std::size_t kLfanewOffset = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;

[[noreturn]] void Fail(const std::string &what) { throw EStubImageError("Unusable stub: " + what); }

struct THeaders {
  std::size_t Offset = 0; // e_lfanew
  std::size_t Length = 0; // signature, file header, optional header, section table
  std::size_t SizeOfHeaders = 0;
  std::size_t FirstSectionData = 0; // smallest raw data offset of a section with data
};

THeaders LocateHeaders(const std::vector<std::uint8_t> &image) {
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z')
    Fail("it is not a Windows program (no MZ header)");
  THeaders h;
  h.Offset = Le32At(image, kLfanewOffset);
  // Comparing the offset with the size before subtracting keeps the subtraction from wrapping. The
  // 24 bytes are the signature and the file header read next.
  if (h.Offset < 0x40 || h.Offset > image.size() || image.size() - h.Offset < 4 + kFileHeaderSize)
    Fail("its PE header offset " + std::to_string(h.Offset) + " lies outside the file");
  if (std::memcmp(image.data() + h.Offset, "PE\0\0", 4) != 0)
    Fail("no PE signature at offset " + std::to_string(h.Offset));
  const std::size_t fileHeader = h.Offset + 4;
  const std::size_t sections = Le16At(image, fileHeader + 2);
  const std::size_t optionalSize = Le16At(image, fileHeader + 16);
  const std::size_t optional = fileHeader + kFileHeaderSize;
  // For example, 3 sections and a 240-byte optional header give 4 + 20 + 240 + 3 × 40 = 384 bytes.
  h.Length = 4 + kFileHeaderSize + optionalSize + sections * kSectionHeaderSize;
  if (image.size() - h.Offset < h.Length)
    Fail("its PE headers run past the end of the file");
  // SizeOfHeaders is read at offset 60 of the optional header, so the header must hold at least 64
  // bytes.
  if (optionalSize < 64)
    Fail("its optional header is too short");
  h.SizeOfHeaders = Le32At(image, optional + 60);
  h.FirstSectionData = h.SizeOfHeaders;
  const std::size_t table = optional + optionalSize;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t section = table + i * kSectionHeaderSize;
    const std::size_t rawSize = Le32At(image, section + 16);
    const std::size_t rawPointer = Le32At(image, section + 20);
    // Sections without raw data occupy no file bytes, so they do not limit where the headers may
    // go.
    if (rawSize > 0)
      h.FirstSectionData = std::min(h.FirstSectionData, rawPointer);
  }
  return h;
}

} // namespace

void PrepareStubImage(std::vector<std::uint8_t> &image) {
  const THeaders h = LocateHeaders(image);
  if (h.Offset == kStubPeOffset)
    return;
  // The moved block must end before both SizeOfHeaders and the first section's data. For example,
  // a 384-byte block placed at 256 needs a limit of at least 640.
  const std::size_t limit = std::min(h.SizeOfHeaders, h.FirstSectionData);
  if (kStubPeOffset + h.Length > limit)
    Fail("its PE headers (" + std::to_string(h.Length) + " bytes) do not fit between offset " +
         std::to_string(kStubPeOffset) + " and the end of its header area at " + std::to_string(limit));
  std::memmove(image.data() + kStubPeOffset, image.data() + h.Offset, h.Length);
  // Clear what the headers occupied and no longer do (this frees offsets 136 to 139).
  const std::size_t oldEnd = h.Offset + h.Length;
  const std::size_t newEnd = kStubPeOffset + h.Length;
  // Moving up vacates from the old start to 256, or to the old end if that comes first. Moving
  // down vacates from the new end, or the old start if later, to the old end. For example, 384
  // bytes at 128 move to 256–640, and 128–256 is cleared.
  const std::size_t clearFrom = h.Offset < kStubPeOffset ? h.Offset : std::max(h.Offset, newEnd);
  const std::size_t clearTo =
      h.Offset < kStubPeOffset ? std::min<std::size_t>(oldEnd, kStubPeOffset) : oldEnd;
  std::fill(image.begin() + static_cast<std::ptrdiff_t>(clearFrom),
            image.begin() + static_cast<std::ptrdiff_t>(clearTo), std::uint8_t{0});
  PutLe32(image, kLfanewOffset, kStubPeOffset);
}

void CheckStubImage(const std::vector<std::uint8_t> &image) {
  const THeaders h = LocateHeaders(image);
  if (h.Offset != kStubPeOffset)
    Fail("its PE header begins at offset " + std::to_string(h.Offset) + ", not at " +
         std::to_string(kStubPeOffset));
}

} // namespace eapack
