// Loading a package with many file entries, against moving the same bytes in memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../tests/native/PackageBuilder.h"
#include "core/Streams.h"
#include "package/PvClasses.h"

namespace {
using eapack::TMemoryStream;
using eapack::TPvInstall;

const std::vector<std::uint8_t> &Package(std::int64_t entries) {
  // One image is kept per entry count. It is built on first use and reused by every benchmark with
  // that count, so building is never timed.
  static std::map<std::int64_t, std::vector<std::uint8_t>> cache;
  auto &image = cache[entries];
  if (image.empty()) {
    eapack::test::TPackageBuilder b;
    b.Scrambled(eapack::kTagProductName, "Alpha EA").Integer(eapack::kTagVersionMajor, 2);
    // Each entry gets its own name. Its last argument grows by 48 per entry: 4096, 4144, 4192, and
    // so on.
    for (std::int64_t i = 0; i < entries; ++i)
      b.File("{metatrader}\\MQL4\\Experts\\Alpha\\file" + std::to_string(i) + ".ex4", 48,
             static_cast<std::int32_t>(4096 + 48 * i));
    image = b.Finish();
  }
  return image;
}

void SetCounters(benchmark::State &state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["entries"] = static_cast<double>(state.range(0));
  // kIsRate divides by elapsed time and kInvert turns the result over, so per_entry reports
  // seconds per entry.
  state.counters["per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoadPackage(benchmark::State &state) {
  const auto &image = Package(state.range(0));
  // One stream over the image is reused by every iteration.
  TMemoryStream stream(image);
  TPvInstall install;
  for (auto _ : state) {
    install.LoadFromStream(stream);
    benchmark::DoNotOptimize(install.Files.data());
  }
  // The count is checked after the timed loop, so the check costs nothing in the measurement.
  if (install.Files.size() != static_cast<std::size_t>(state.range(0)))
    state.SkipWithError("wrong number of entries");
  SetCounters(state, image.size());
}

// Reference: the same bytes copied with memcpy.
void BM_MemcpyPackageBytes(benchmark::State &state) {
  const auto &image = Package(state.range(0));
  std::vector<std::uint8_t> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    // Makes the copy count as observed, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  SetCounters(state, image.size());
}

// Reference: the same bytes read whole through the memory stream.
void BM_StreamReadPackageBytes(benchmark::State &state) {
  const auto &image = Package(state.range(0));
  TMemoryStream stream(image);
  std::vector<std::uint8_t> copy(image.size());
  for (auto _ : state) {
    // Rewinds the stream, so each iteration reads the whole image from its start.
    stream.SetPosition(0);
    stream.ReadBuffer(copy.data(), static_cast<std::int64_t>(copy.size()));
    benchmark::ClobberMemory();
  }
  SetCounters(state, image.size());
}

} // namespace

// Three sizes, each ten times the last, show how loading scales with the number of entries.
BENCHMARK(BM_LoadPackage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyPackageBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamReadPackageBytes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
