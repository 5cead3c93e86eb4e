/*
 * Provides TSubStream, an inclusive window from First_ to Last_ over another stream, plus helpers
 * for the 32-bit start offset of data appended after a program. The window has no position of its
 * own: it clips reads and writes against the underlying stream's position and reports positions
 * relative to First_. WriteWithAppendedData copies the stub, appends the data, then records the
 * stub length as the start offset.
 */
#include "package/SubStreams.h"

#include <cstring>

#include "core/Exceptions.h"

namespace eapack {

TSubStream::TSubStream(TStream &stream, bool owns, std::int64_t first, std::int64_t last)
    : Stream_(stream), Owns_(owns) {
  // Also clamps the underlying position into the window, so the first read starts inside it.
  SetRange(first, last);
}

TSubStream::~TSubStream() {
  if (Owns_)
    delete &Stream_;
}

void TSubStream::SetRange(std::int64_t first, std::int64_t last) {
  First_ = first;
  Last_ = last;
  const std::int64_t position = Stream_.GetPosition();
  if (position < First_)
    Stream_.Seek(First_, TSeekOrigin::Beginning);
  else if (position > Last_)
    Stream_.Seek(Last_, TSeekOrigin::Beginning);
}

std::int64_t TSubStream::Limit(std::int64_t count) {
  const std::int64_t position = Stream_.GetPosition();
  // For example, with Last_ 99, position 95 and count 10: 95 + 9 > 99, so count becomes 5. A
  // position past Last_ yields zero or less, and Read and Write treat that as nothing to do.
  if (position + count - 1 > Last_)
    count = Last_ - position + 1;
  return count;
}

std::int64_t TSubStream::Read(void *buffer, std::int64_t count) {
  count = Limit(count);
  return count > 0 ? Stream_.Read(buffer, count) : 0;
}

std::int64_t TSubStream::Write(const void *buffer, std::int64_t count) {
  count = Limit(count);
  return count > 0 ? Stream_.Write(buffer, count) : 0;
}

std::int64_t TSubStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t target = 0;
  switch (origin) {
  case TSeekOrigin::Beginning:
    target = First_ + offset;
    break;
  case TSeekOrigin::Current:
    target = Stream_.GetPosition() + offset;
    break;
  case TSeekOrigin::End:
    target = Last_ + 1 + offset;
    break;
  }
  // Checked before moving, so that a failed seek leaves the position where it was.
  if (target < First_)
    throw EStreamError("Seek out of range");
  // Only the lower bound is checked. A seek past Last_ succeeds, and reads there return nothing
  // through Limit. The result is relative to First_.
  return Stream_.Seek(target, TSeekOrigin::Beginning) - First_;
}

std::int64_t ReadStartOffset(TStream &stream) {
  stream.Seek(kStartOffsetPosition, TSeekOrigin::Beginning);
  std::uint8_t bytes[4];
  stream.ReadBuffer(bytes, 4);
  // The little-endian value is read as signed, so a stored value of 2^31 or more comes back
  // negative, and SeekAppendedData rejects it.
  const std::int32_t offset = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
  return offset;
}

std::int64_t SeekAppendedData(TStream &stream) {
  const std::int64_t offset = ReadStartOffset(stream);
  if (offset < 0)
    throw EReadError("Invalid start offset of the appended data");
  stream.Seek(offset, TSeekOrigin::Beginning);
  return offset;
}

void WriteStartOffset(TStream &stream, std::int64_t start) {
  // The offset must fit the signed 32-bit field that ReadStartOffset decodes.
  if (start < 0 || start > INT32_MAX)
    throw EWriteError("The appended data cannot start at offset " + std::to_string(start));
  const auto value = static_cast<std::uint32_t>(start);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 24)};
  stream.Seek(kStartOffsetPosition, TSeekOrigin::Beginning);
  stream.WriteBuffer(bytes, 4);
}

void WriteWithAppendedData(TStream &source, std::int64_t stubLength, TStream &data, TStream &target) {
  // The stub must be long enough to hold the start-offset field and cannot be longer than the
  // source.
  if (stubLength < kStartOffsetPosition + 4 || stubLength > source.GetSize())
    throw EReadError("Invalid stub length " + std::to_string(stubLength));
  if (stubLength > INT32_MAX)
    throw EWriteError("The stub is too large");
  source.Seek(0, TSeekOrigin::Beginning);
  target.Seek(0, TSeekOrigin::Beginning);
  target.CopyFrom(source, stubLength);
  target.CopyFrom(data, data.Remaining());
  // Writing the start offset seeks back into the stub, so the end is saved first and restored
  // afterwards. This leaves the target positioned after the appended data.
  const std::int64_t end = target.GetPosition();
  WriteStartOffset(target, stubLength);
  target.Seek(end, TSeekOrigin::Beginning);
}

} // namespace eapack
