/*
 * Implements the tagged field encoding on a borrowed stream. Each field is a 5-byte header (a
 * little-endian 32-bit tag, then a type-code byte) followed by a value. The type code fixes the
 * value's size, except for strings and blocks, which carry a 32-bit length and then that many
 * bytes. Readers call ReadField to load the next header, look at Tag and TypeCode, then call the
 * matching Read method or SkipValue. A group is a kTypeGroup header whose members end at a header
 * carrying kEndTag. Once ReadLength meets an impossible length, Corrupt_ makes every later
 * ReadHeader report a short read, which ends the caller's loop.
 */
#include "package/TagStreams.h"

#include <algorithm>
#include <vector>

namespace eapack {

namespace {
// Assembles four bytes least significant first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t GetLE32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void PutLE32(std::uint8_t *p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
} // namespace

void TTagStreamAdapter::WriteMagic(std::uint32_t value) {
  std::uint8_t bytes[4];
  PutLE32(bytes, value);
  Stream_.WriteBuffer(bytes, 4);
}

// False on a short read as well as on a mismatch; either way the stream has advanced by whatever
// was read.
bool TTagStreamAdapter::CheckMagic(std::uint32_t expected) {
  std::uint8_t bytes[4];
  return Stream_.Read(bytes, 4) == 4 && GetLE32(bytes) == expected;
}

TTagStreamAdapter::THeader TTagStreamAdapter::ReadHeader() {
  // Cleared first so a short or corrupt read never leaves a stale true from an earlier list.
  EndMarkerRead_ = false;
  if (Corrupt_)
    return THeader::Short;
  std::uint8_t header[5];
  if (Stream_.Read(header, 4) != 4)
    return THeader::Short;
  // A header cut off after its tag still updates Tag_ but reports Short.
  Tag_ = static_cast<std::int32_t>(GetLE32(header));
  if (Stream_.Read(header + 4, 1) != 1)
    return THeader::Short;
  TypeCode_ = header[4];
  EndMarkerRead_ = Tag_ == kEndTag;
  return EndMarkerRead_ ? THeader::End : THeader::Field;
}

bool TTagStreamAdapter::ReadField() { return ReadHeader() == THeader::Field; }

void TTagStreamAdapter::SkipBytes(std::int64_t count) { Stream_.Seek(count, TSeekOrigin::Current); }

// Precondition: the value's header has just been read, so TypeCode_ belongs to it. Unknown type
// codes skip no bytes.
void TTagStreamAdapter::SkipValue() {
  // Nested groups are walked with a depth counter, not recursion: the depth comes from the data.
  std::uint64_t depth = 0;
  for (;;) {
    switch (TypeCode_) {
    case kTypeGroup:
      ++depth;
      break;
    case kTypeBool:
    case kTypeByte:
      SkipBytes(1);
      break;
    case kTypeWord:
      SkipBytes(2);
      break;
    case kTypeInteger:
    case kTypeDword:
      SkipBytes(4);
      break;
    case kTypeQword:
      SkipBytes(8);
      break;
    case kTypeString:
    case kTypeBlock: {
      const std::int64_t n = ReadLength();
      if (n > 0)
        SkipBytes(n);
      break;
    }
    default:
      break;
    }
    if (depth == 0)
      return;
    // Inside a skipped group: read the next header; its end marker (or the stream's end) closes it.
    for (;;) {
      // An end marker closes one level, and a nested group header is a Field whose type code
      // raises the depth on the next outer pass. Example: group, group, end, end gives depth 1, 2,
      // 1, 0 and returns after the second end marker.
      const THeader header = ReadHeader();
      if (header == THeader::Field)
        break;
      // A Short header, from the end of the data or from corruption, abandons the skip at any
      // depth.
      if (header == THeader::Short || --depth == 0)
        return;
    }
  }
}

std::uint8_t TTagStreamAdapter::ReadBool() {
  // Zero-initialised, so a value missing at the end of the stream reads as 0.
  std::uint8_t value = 0;
  Stream_.Read(&value, 1);
  return value;
}

std::int32_t TTagStreamAdapter::ReadInteger() {
  // A truncated value keeps its low bytes and zeros in the missing high bytes.
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  Stream_.Read(bytes, 4);
  return static_cast<std::int32_t>(GetLE32(bytes));
}

std::int64_t TTagStreamAdapter::ReadLength() {
  const std::int32_t n = ReadInteger();
  // The bound keeps a forged size from causing a huge allocation in ReadString. After Corrupt_ is
  // set, the next ReadHeader returns Short.
  if (n < 0 || n > Stream_.Remaining()) {
    Corrupt_ = true;
    return -1;
  }
  return n;
}

std::string TTagStreamAdapter::ReadString() {
  const std::int64_t n = ReadLength();
  std::string result;
  if (n <= 0)
    return result;
  result.resize(static_cast<std::size_t>(n));
  // Shrinks the string to the bytes actually delivered, should the stream return fewer.
  result.resize(static_cast<std::size_t>(Stream_.Read(result.data(), n)));
  return result;
}

void TTagStreamAdapter::WriteHeader(std::int32_t tag, std::uint8_t type) {
  std::uint8_t header[5];
  PutLE32(header, static_cast<std::uint32_t>(tag));
  header[4] = type;
  Stream_.WriteBuffer(header, 5);
}

void TTagStreamAdapter::WriteBool(std::int32_t tag, std::uint8_t value) {
  WriteHeader(tag, kTypeBool);
  Stream_.WriteBuffer(&value, 1);
}

void TTagStreamAdapter::WriteInteger(std::int32_t tag, std::int32_t value) {
  WriteHeader(tag, kTypeInteger);
  std::uint8_t bytes[4];
  PutLE32(bytes, static_cast<std::uint32_t>(value));
  Stream_.WriteBuffer(bytes, 4);
}

void TTagStreamAdapter::WriteString(std::int32_t tag, const std::string &value) {
  WriteHeader(tag, kTypeString);
  std::uint8_t bytes[4];
  PutLE32(bytes, static_cast<std::uint32_t>(value.size()));
  Stream_.WriteBuffer(bytes, 4);
  if (!value.empty())
    Stream_.WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
}

// The length is written before any copying, so `source` must hold at least `count` bytes from its
// position.
void TTagStreamAdapter::WriteStream(std::int32_t tag, TStream &source, std::int32_t count) {
  WriteHeader(tag, kTypeBlock);
  std::uint8_t bytes[4];
  PutLE32(bytes, static_cast<std::uint32_t>(count));
  Stream_.WriteBuffer(bytes, 4);
  std::uint8_t buffer[4096];
  std::int64_t remaining = count;
  while (remaining > 0) {
    const std::int64_t n = std::min<std::int64_t>(remaining, sizeof buffer);
    source.ReadBuffer(buffer, n);
    Stream_.WriteBuffer(buffer, n);
    remaining -= n;
  }
}

void TTagStreamAdapter::BeginGroup(std::int32_t tag) { WriteHeader(tag, kTypeGroup); }

// A group's end marker is a header with tag kEndTag and the group type code; no value follows it.
void TTagStreamAdapter::EndGroup() { WriteHeader(kEndTag, kTypeGroup); }

} // namespace eapack
