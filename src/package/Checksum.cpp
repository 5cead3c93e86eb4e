/*
 * Computes 128-bit XXH3 checksums, either of one buffer at once or bit by bit through
 * TChecksumStream. That stream feeds every byte written to it into an XXH3 state held behind a
 * pointer to an incomplete type, so the header needs no xxhash include. ChecksumOf ties the two
 * together: it copies a span of any stream into a fresh TChecksumStream in large reads and returns
 * the digest.
 */
#include "package/Checksum.h"

#include <vector>

#include "core/Exceptions.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace eapack {

namespace {

// Uses the canonical big-endian form of the hash, so the 16 bytes come out the same whatever the
// host's byte order.
TChecksum ToBytes(XXH128_hash_t hash) {
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  TChecksum out;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = canonical.digest[i];
  return out;
}

} // namespace

struct TChecksumStream::TState {
  XXH3_state_t Xxh;
};

TChecksum Checksum(const void *data, std::size_t size) { return ToBytes(XXH3_128bits(data, size)); }

TChecksumStream::TChecksumStream() : State_(std::make_unique<TState>()) { XXH3_128bits_reset(&State_->Xxh); }

TChecksumStream::~TChecksumStream() = default;

std::int64_t TChecksumStream::Write(const void *buffer, std::int64_t count) {
  XXH3_128bits_update(&State_->Xxh, buffer, static_cast<std::size_t>(count));
  Size_ += count;
  return count;
}

std::int64_t TChecksumStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // A zero move from the current position or from the end is accepted, so callers can ask for the
  // position. The answer is the count of bytes written so far.
  if (!(offset == 0 && origin != TSeekOrigin::Beginning))
    throw EStreamError("A checksum stream cannot seek");
  return Size_;
}

TChecksum TChecksumStream::Digest() const { return ToBytes(XXH3_128bits_digest(&State_->Xxh)); }

TChecksum ChecksumOf(TStream &stream, std::int64_t count) {
  TChecksumStream sum;
  std::vector<std::uint8_t> buffer(256 * 1024); // few reads (each a system call), little memory
  while (count > 0) {
    const std::int64_t want = std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size()));
    const std::int64_t got = stream.Read(buffer.data(), want);
    // A read that yields nothing ends the loop, so a stream that ends early gives the checksum of
    // the bytes it had.
    if (got <= 0)
      break;
    sum.Write(buffer.data(), got);
    count -= got;
  }
  return sum.Digest();
}

} // namespace eapack
