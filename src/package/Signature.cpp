#include "package/Signature.h"

#include <algorithm>
#include <cstring>

#include "core/LittleEndian.h"
#include "core/Streams.h"

namespace eapack {

namespace {

constexpr std::int64_t kLfanewOffset = 0x3C;
constexpr std::int64_t kFileHeaderSize = 20;
constexpr std::int64_t kSizeOfOptionalHeaderAt = 16; // in the file header
constexpr std::uint32_t kPe32Magic = 0x10B;
constexpr std::uint32_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::int64_t kChecksumAt = 64; // in the optional header, PE32 and PE32+ alike
constexpr std::int64_t kDirectoryEntrySize = 8;
constexpr std::int64_t kCertificateHeaderSize = 8; // dwLength, wRevision, wCertificateType
constexpr std::uint32_t kCertificateRevision = 0x0200;
constexpr std::int64_t kAlignment = 8;

// Callers keep `value` at least 8 below INT64_MAX.
std::int64_t AlignUp(std::int64_t value) { return (value + kAlignment - 1) / kAlignment * kAlignment; }

// Reads `count` bytes at `offset` when they lie within the first `limit` bytes of the file.
bool ReadAt(TStream &file, std::int64_t limit, std::int64_t offset, std::uint8_t *buffer,
            std::int64_t count) {
  if (offset < 0 || count < 0 || offset > limit || count > limit - offset)
    return false;
  if (count == 0)
    return true;
  file.Seek(offset, TSeekOrigin::Beginning);
  return file.Read(buffer, count) == count;
}

// True when the `count` (< 8) bytes at `offset` are zeros within the first `limit` bytes.
bool ZerosAt(TStream &file, std::int64_t limit, std::int64_t offset, std::int64_t count) {
  std::uint8_t bytes[kAlignment] = {};
  return count < kAlignment && ReadAt(file, limit, offset, bytes, count) &&
         std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

struct TDirectory {
  std::int64_t Offset = 0;
  std::int64_t Size = 0;
};

// The security directory entry, read from headers that lie within the first `limit` bytes.
std::optional<TDirectory> SecurityDirectory(TStream &file, std::int64_t limit) {
  const std::optional<TSigningFields> fields = SigningFields(file, limit);
  std::uint8_t entry[kDirectoryEntrySize];
  if (!fields || !ReadAt(file, limit, fields->SecurityEntryAt, entry, sizeof entry))
    return std::nullopt;
  // For this directory the address is a file offset.
  return TDirectory{Le32At(entry), Le32At(entry + 4)};
}

} // namespace

std::optional<TSigningFields> SigningFields(TStream &file, std::int64_t limit) {
  std::uint8_t lfanew[4];
  if (!ReadAt(file, limit, kLfanewOffset, lfanew, sizeof lfanew))
    return std::nullopt;
  const std::int64_t pe = Le32At(lfanew);
  // The signature, the file header and the optional header's magic.
  std::uint8_t headers[4 + kFileHeaderSize + 2];
  if (!ReadAt(file, limit, pe, headers, sizeof headers) || std::memcmp(headers, "PE\0\0", 4) != 0)
    return std::nullopt;
  const std::int64_t optionalSize = Le16At(headers + 4 + kSizeOfOptionalHeaderAt);
  const std::uint32_t magic = Le16At(headers + 4 + kFileHeaderSize);
  // NumberOfRvaAndSizes, followed by the directories, sits where the magic says.
  std::int64_t countAt = 0;
  if (magic == kPe32Magic)
    countAt = 92;
  else if (magic == kPe32PlusMagic)
    countAt = 108;
  else
    return std::nullopt;
  const std::int64_t entryAt = countAt + 4 + kSecurityDirectory * kDirectoryEntrySize;
  if (optionalSize < entryAt + kDirectoryEntrySize)
    return std::nullopt; // the entry lies outside the optional header the file declares
  const std::int64_t optional = pe + 4 + kFileHeaderSize;
  std::uint8_t count[4];
  if (!ReadAt(file, limit, optional + countAt, count, sizeof count) || Le32At(count) <= kSecurityDirectory ||
      limit - optional < entryAt + kDirectoryEntrySize)
    return std::nullopt;
  return TSigningFields{optional + kChecksumAt, optional + entryAt};
}

std::optional<TCertificateTable> TrailingCertificateTable(TStream &file, std::int64_t fileSize,
                                                          std::int64_t recordedLength) {
  // Room for one entry's header at least; this also keeps the arithmetic below far from overflow.
  if (recordedLength <= 0 || fileSize <= recordedLength || fileSize - recordedLength < kCertificateHeaderSize)
    return std::nullopt;
  const std::int64_t tableOffset = AlignUp(recordedLength);
  if (fileSize - tableOffset < kCertificateHeaderSize ||
      !ZerosAt(file, fileSize, recordedLength, tableOffset - recordedLength))
    return std::nullopt;
  // The headers belong to the installer as it was built, not to what was appended.
  const std::optional<TDirectory> directory = SecurityDirectory(file, recordedLength);
  if (!directory || directory->Offset != tableOffset || directory->Size != fileSize - tableOffset)
    return std::nullopt;
  TCertificateTable table{tableOffset, fileSize - tableOffset, 0};
  for (std::int64_t at = tableOffset; at < fileSize;) {
    std::uint8_t header[kCertificateHeaderSize];
    if (!ReadAt(file, fileSize, at, header, sizeof header))
      return std::nullopt;
    const std::int64_t length = Le32At(header);
    if (length < kCertificateHeaderSize || length > fileSize - at ||
        Le16At(header + 4) != kCertificateRevision)
      return std::nullopt;
    // The next entry starts on a boundary; a length that leaves out the zeros before it is fine,
    // and so is a last entry ending the file off a boundary.
    const std::int64_t end = at + length;
    const std::int64_t next = std::min(AlignUp(end), fileSize);
    if (!ZerosAt(file, fileSize, end, next - end))
      return std::nullopt;
    ++table.Entries;
    at = next;
  }
  return table;
}

std::int64_t LengthWithoutSignature(TStream &file, std::int64_t fileSize, std::int64_t recordedLength) {
  return TrailingCertificateTable(file, fileSize, recordedLength) ? recordedLength : fileSize;
}

} // namespace eapack
