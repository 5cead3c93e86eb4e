/*
 * Implements the shared TStream helpers on top of the virtual Read, Write and Seek, plus two
 * in-memory streams. GetSize, Remaining and the whole-transfer helpers call only the virtual
 * methods, so every derived stream gets them. TMemoryStream owns a byte vector and grows it;
 * TBufferStream reads over bytes it does not own. Both pass every seek through SeekTarget.
 */
#include "core/Streams.h"

#include <algorithm>
#include <cstring>

#include "core/Exceptions.h"

namespace eapack {

std::int64_t TStream::GetSize() {
  // Measures by seeking to the end and back, so the position after the call equals the one before;
  // streams that know their size override this.
  const std::int64_t position = Seek(0, TSeekOrigin::Current);
  const std::int64_t size = Seek(0, TSeekOrigin::End);
  Seek(position, TSeekOrigin::Beginning);
  return size;
}

std::int64_t TStream::Remaining() {
  // Clamped because seeks may leave the position past the end.
  const std::int64_t rest = GetSize() - GetPosition();
  return rest > 0 ? rest : 0;
}

void TStream::ReadBuffer(void *buffer, std::int64_t count) {
  // A non-positive count does nothing, and Read is never called for it.
  if (count > 0 && Read(buffer, count) != count)
    throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void *buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count)
    throw EWriteError("Stream write error");
}

void TStream::CopyFrom(TStream &source, std::int64_t count) {
  constexpr std::int64_t kChunk = 64 * 1024;
  // The buffer holds at most one 64 KiB chunk and is empty when count is non-positive, in which
  // case the loop never runs. A copy of 150000 bytes goes as 65536, 65536 and 18928.
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min(std::max<std::int64_t>(count, 0), kChunk)));
  while (count > 0) {
    const std::int64_t n = std::min(count, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
}

namespace {
// New position for a seek within [0, size); positions past the end are allowed, negative ones are not.
std::int64_t SeekTarget(std::int64_t position, std::int64_t size, std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
  case TSeekOrigin::Beginning:
    base = 0;
    break;
  case TSeekOrigin::Current:
    base = position;
    break;
  case TSeekOrigin::End:
    base = size;
    break;
  }
  // Rejects a result below zero, and a positive offset whose sum would pass INT64_MAX; with a
  // negative offset and a non-negative base, the sum cannot overflow.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
    throw EStreamError("Seek out of range");
  return base + offset;
}
} // namespace

TMemoryStream::TMemoryStream(const void *data, std::size_t size)
    : Data_(static_cast<const std::uint8_t *>(data), static_cast<const std::uint8_t *>(data) + size) {}

std::int64_t TMemoryStream::Read(void *buffer, std::int64_t count) {
  const std::int64_t size = GetSize();
  if (count <= 0 || Position_ >= size)
    return 0;
  const std::int64_t n = std::min(count, size - Position_);
  std::memcpy(buffer, Data_.data() + Position_, static_cast<std::size_t>(n));
  Position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void *buffer, std::int64_t count) {
  if (count <= 0)
    return 0;
  // A write past the end grows the vector; resize fills any gap between the old end and the
  // position with zero bytes.
  const std::size_t end = static_cast<std::size_t>(Position_ + count);
  if (end > Data_.size())
    Data_.resize(end);
  std::memcpy(Data_.data() + Position_, buffer, static_cast<std::size_t>(count));
  Position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  Position_ = SeekTarget(Position_, GetSize(), offset, origin);
  return Position_;
}

std::int64_t TBufferStream::Read(void *buffer, std::int64_t count) {
  if (count <= 0 || Position_ >= Size_)
    return 0;
  const std::int64_t n = std::min(count, Size_ - Position_);
  std::memcpy(buffer, Data_ + Position_, static_cast<std::size_t>(n));
  Position_ += n;
  return n;
}

// Every write throws, so WriteBuffer on this stream never reaches its short-count check.
std::int64_t TBufferStream::Write(const void *, std::int64_t) { throw EWriteError("Stream is read-only"); }

std::int64_t TBufferStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  Position_ = SeekTarget(Position_, Size_, offset, origin);
  return Position_;
}

} // namespace eapack
