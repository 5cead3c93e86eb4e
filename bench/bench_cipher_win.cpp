// Deciphering throughput of the Windows build (run under Wine): DecipherContents of 64 MiB through a
// stream window, the raw block operation of both implementations, and a plain copy of the same bytes
// as the reference of this process; and the checksum of the integrity data over the same bytes, alone
// and taken on the way as the install run takes it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Streams.h"
#include "package/Checksum.h"
#include "package/Cipher.h"
#include "package/SubStreams.h"

namespace {
using namespace eapack;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kPayload = 64 << 20;
constexpr std::size_t kChunk = 64 * 1024;

class TNullStream : public TStream {
public:
  std::int64_t Read(void *, std::int64_t) override { return 0; }
  std::int64_t Write(const void *, std::int64_t count) override { return count; }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
};

template <class F> double BestMiBPerSecond(F &&run) {
  double best = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, static_cast<double>(kPayload) / (1 << 20) / seconds);
  }
  return best;
}
} // namespace

int main() {
  const TCipherKey key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<std::uint8_t> plain(kPayload);
  for (std::size_t i = 0; i < plain.size(); ++i)
    plain[i] = static_cast<std::uint8_t>(i * 31);
  TMemoryStream file;
  {
    TMemoryStream in(plain.data(), plain.size());
    EncipherContents(in, kPayload, file, key);
  }
  std::vector<std::uint8_t> chunk(kChunk);
  const auto &bytes = file.Data();

  const double copy = BestMiBPerSecond([&] {
    for (std::size_t off = 0; off + kChunk <= bytes.size(); off += kChunk)
      std::memcpy(chunk.data(), bytes.data() + off, kChunk);
  });
  const double window = BestMiBPerSecond([&] {
    TSubStream w(file, false, 0, static_cast<std::int64_t>(bytes.size()) - 1);
    w.Seek(0, TSeekOrigin::Beginning);
    TNullStream target;
    DecipherContents(w, target, key);
  });
  // The integrity check of an installed file: its plain bytes checksummed as they are written.
  const double checksum = BestMiBPerSecond([&] {
    TChecksumStream sum;
    for (std::size_t off = 0; off + kChunk <= plain.size(); off += kChunk)
      sum.Write(plain.data() + off, kChunk);
    volatile std::uint8_t first = sum.Digest()[0];
    (void)first;
  });
  // As the install run does it: each deciphered chunk is checksummed while it is still in the cache.
  const double checked = BestMiBPerSecond([&] {
    TSubStream w(file, false, 0, static_cast<std::int64_t>(bytes.size()) - 1);
    w.Seek(0, TSeekOrigin::Beginning);
    TChecksumStream sum;
    DecipherContents(w, sum, key);
    volatile std::uint8_t first = sum.Digest()[0];
    (void)first;
  });
  auto raw = [&](TAesImplementation impl) {
    TAesEcb aes(key, impl);
    return BestMiBPerSecond([&] {
      for (std::size_t off = 0; off + kChunk <= bytes.size(); off += kChunk) {
        std::memcpy(chunk.data(), bytes.data() + off, kChunk);
        aes.Decrypt(chunk.data(), kChunk / 16);
      }
    });
  };
  std::printf("plain copy             %8.0f MiB/s\n", copy);
  std::printf("DecipherContents       %8.0f MiB/s (%s)\n", window,
              TAesEcb::AesNiAvailable() ? "AES-NI" : "constant-time");
  std::printf("checksum (XXH3-128)    %8.0f MiB/s: %.2f of the deciphering time\n", checksum,
              window / checksum);
  std::printf("deciphered and checked %8.0f MiB/s: the checksum adds %.2f to the deciphering time\n", checked,
              window / checked - 1);
  if (TAesEcb::AesNiAvailable())
    std::printf("raw ECB, AES-NI        %8.0f MiB/s\n", raw(TAesImplementation::AesNi));
  std::printf("raw ECB, constant-time %8.0f MiB/s\n", raw(TAesImplementation::ConstantTime));
  return 0;
}
