// Deciphering packaged contents against OpenSSL's raw AES-128-ECB decryption of the same bytes in the
// same chunk size, in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "core/Streams.h"
#include "package/Cipher.h"
#include "package/SubStreams.h"

namespace {
using namespace eapack;

// 64 MiB of plain payload. Every benchmark here reports this many bytes per iteration, whatever
// the enciphered size, so the three throughputs compare directly.
constexpr std::int64_t kPayload = 64 << 20;
// The chunk size of the two raw loops is 65536 bytes, which is 4096 AES blocks of 16 bytes per
// call.
constexpr std::size_t kChunk = 64 * 1024;
const TCipherKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Discards what is written, as a fast target would.
class TNullStream : public TStream {
public:
  std::int64_t Read(void *, std::int64_t) override { return 0; }
  // Counts the bytes, so that DoNotOptimize has a result that depends on every write.
  std::int64_t Write(const void *, std::int64_t count) override {
    Written_ += count;
    return count;
  }
  // Reports the count written so far as the position.
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return Written_; }
  std::int64_t Written_ = 0;
};

// A stub, then the enciphered payload, as in an installer.
const std::vector<std::uint8_t> &Installer() {
  // Built once, on the first call, and shared by all three benchmarks, so enciphering the payload
  // is never timed.
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> plain(kPayload);
    for (std::size_t i = 0; i < plain.size(); ++i)
      plain[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
    TMemoryStream in(plain.data(), plain.size()), out;
    // The 4096 zero bytes left by resize take the place of the stub. Setting the position after
    // them makes EncipherContents append right behind them.
    out.Data().resize(4096);
    out.SetPosition(4096);
    EncipherContents(in, kPayload, out, kKey);
    return out.Data();
  }();
  return bytes;
}

void DecipherThroughWindow(benchmark::State &state) {
  const auto &file = Installer();
  TBufferStream stream(file.data(), file.size());
  for (auto _ : state) {
    // A fresh window is made each iteration over everything after the stub. The last argument is
    // the offset of the last byte, hence size - 1.
    TSubStream window(stream, false, 4096, static_cast<std::int64_t>(file.size()) - 1);
    window.Seek(0, TSeekOrigin::Beginning);
    TNullStream target;
    DecipherContents(window, target, kKey);
    benchmark::DoNotOptimize(target.Written_);
  }
  state.SetBytesProcessed(state.iterations() * kPayload);
}
BENCHMARK(DecipherThroughWindow)->Unit(benchmark::kMillisecond);

void AesEcbDecryptInPlace(benchmark::State &state) {
  const auto &file = Installer();
  std::vector<std::uint8_t> chunk(kChunk);
  TAesEcb aes(kKey, static_cast<TAesImplementation>(state.range(0)));
  for (auto _ : state) {
    // Only whole chunks are taken, starting after the stub, so a tail shorter than kChunk is left
    // out.
    for (std::size_t off = 4096; off + kChunk <= file.size(); off += kChunk) {
      std::memcpy(chunk.data(), file.data() + off, kChunk);
      // The chunk is copied first because Decrypt works in place and the shared image must stay
      // enciphered. kChunk / 16 is 4096 blocks.
      aes.Decrypt(chunk.data(), kChunk / 16);
    }
    benchmark::DoNotOptimize(chunk.data());
  }
  state.SetBytesProcessed(state.iterations() * kPayload);
  state.SetLabel(aes.UsesAesNi() ? "AES-NI" : "constant-time");
}
BENCHMARK(AesEcbDecryptInPlace)
    ->Arg(static_cast<int>(TAesImplementation::Best))
    ->Arg(static_cast<int>(TAesImplementation::ConstantTime))
    ->Unit(benchmark::kMillisecond);

void OpenSslEcbDecrypt(benchmark::State &state) {
  const auto &file = Installer();
  std::vector<std::uint8_t> chunk(kChunk);
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  // The key is set once, outside the loop. ECB has no chaining, so reusing the context across
  // chunks gives the same result for each block.
  EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey.data(), nullptr);
  // With padding off, each update emits all 65536 bytes and holds no block back.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  for (auto _ : state) {
    int outLength = 0;
    for (std::size_t off = 4096; off + kChunk <= file.size(); off += kChunk)
      EVP_DecryptUpdate(ctx, chunk.data(), &outLength, file.data() + off, static_cast<int>(kChunk));
    benchmark::DoNotOptimize(chunk.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * kPayload);
}
BENCHMARK(OpenSslEcbDecrypt)->Unit(benchmark::kMillisecond);

} // namespace
