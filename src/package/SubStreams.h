#pragma once
#include <cstdint>
#include <memory>

#include "core/Streams.h"

namespace eapack {

// A window [First, Last] of another stream. It keeps no position of its own: its position is the
// underlying stream's position minus First.
class TSubStream : public TStream {
public:
  TSubStream(TStream &stream, bool owns, std::int64_t first, std::int64_t last);
  ~TSubStream() override;

  void SetRange(std::int64_t first, std::int64_t last);
  std::int64_t Read(void *buffer, std::int64_t count) override;
  std::int64_t Write(const void *buffer, std::int64_t count) override;
  // From the end: relative to the position after Last.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return Last_ - First_ + 1; }

  std::int64_t First() const { return First_; }
  std::int64_t Last() const { return Last_; }

private:
  std::int64_t Limit(std::int64_t count);

  TStream &Stream_;
  bool Owns_;
  std::int64_t First_ = 0;
  std::int64_t Last_ = -1;
};

// Appended data: the bytes after the stub, found through the start offset stored at offset 136.
constexpr std::int64_t kStartOffsetPosition = 136;

// Reads the start offset at 136 and positions the stream there. Raises EReadError when the file is
// too short to hold it.
std::int64_t SeekAppendedData(TStream &stream);
// The stub length of a file: its start offset (a file without appended data stores its own length).
std::int64_t ReadStartOffset(TStream &stream);
// Stores `start` as the start offset at offset 136 of `stream` (an executable from its first byte).
void WriteStartOffset(TStream &stream, std::int64_t start);
// Writes, from the start of `target`, the first `stubLength` bytes of `source`, then `data` from its position
// to its end, and stores the position where the data starts at offset 136 of `target`.
void WriteWithAppendedData(TStream &source, std::int64_t stubLength, TStream &data, TStream &target);

} // namespace eapack
