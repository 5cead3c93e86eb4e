#pragma once
// Shared by the portable tests: bytes, the committed test data, whole files and scratch folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/Streams.h"

namespace eapack::test {

using Bytes = std::vector<std::uint8_t>;

// "03 00 00 00 04" -> bytes
inline Bytes Hex(const std::string &text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0)
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

// Deterministic pseudo-random bytes.
inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto &b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return out;
}

inline std::string TestData(const std::string &name) { return std::string(EAPACK_TEST_DATA) + "/" + name; }

// A path from its UTF-8 bytes, as the programs hold paths (a std::string converts in the system's
// code page on Windows).
inline std::filesystem::path Utf8Path(const std::string &utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The whole file; empty, and the test failed, when it cannot be opened.
inline std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the committed test data (tests/data).
inline Bytes ReadTestData(const std::string &name) {
  const std::string bytes = ReadFile(TestData(name));
  return Bytes(bytes.begin(), bytes.end());
}

// Writes the file anew, making its folders first.
inline void WriteFile(const std::filesystem::path &path, const std::string &bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteFile(const std::filesystem::path &path, const Bytes &bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A folder of its own for one test, removed with everything in it afterwards.
class TScratch {
public:
  TScratch() {
    std::random_device random;
    Path_ = std::filesystem::temp_directory_path() / ("eapack-test-" + std::to_string(random()));
    std::filesystem::create_directories(Path_);
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
  }
  TScratch(const TScratch &) = delete;
  TScratch &operator=(const TScratch &) = delete;

  const std::filesystem::path &Path() const { return Path_; }
  std::string operator/(const std::string &name) const { return (Path_ / name).string(); }
  // Names of the entries directly in the folder (or in `sub`).
  std::vector<std::string> List(const std::string &sub = "") const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(Path_ / sub))
      names.push_back(entry.path().filename().string());
    return names;
  }

private:
  std::filesystem::path Path_;
};

} // namespace eapack::test
