#pragma once
// The checksum of the installer's integrity data: XXH3 with 128 bits. Not a defence against a
// forger (the installer carries its own key anyway), but it finds a download cut short or a flipped
// bit with certainty for all practical purposes, at a fraction of the deciphering's cost.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Streams.h"

namespace eapack {

using TChecksum = std::array<std::uint8_t, 16>;

TChecksum Checksum(const void *data, std::size_t size);

// A stream that checksums what is written to it; reading gives nothing.
class TChecksumStream : public TStream {
public:
  TChecksumStream();
  ~TChecksumStream() override;
  std::int64_t Read(void *, std::int64_t) override { return 0; }
  std::int64_t Write(const void *buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return Size_; }
  TChecksum Digest() const;

private:
  struct TState;
  std::unique_ptr<TState> State_;
  std::int64_t Size_ = 0;
};

// The checksum of `count` bytes of the stream from its position on; fewer when it ends first.
TChecksum ChecksumOf(TStream &stream, std::int64_t count);

} // namespace eapack
