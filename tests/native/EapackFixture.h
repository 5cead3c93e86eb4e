#pragma once
// Shared by the tests of the authoring tool: a small PE image to serve as the stub, the sample
// product and the command line run in this process.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "TestUtil.h"

namespace eapack::test {

inline void Put16(Bytes &b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes &b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}
inline std::uint32_t Get32(const Bytes &b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A PE32 image laid out as the linker lays one out: DOS header and stub program, PE headers at
// `peOffset`, `sections` section headers, header area of `sizeOfHeaders` bytes, then the sections'
// data (0x200 bytes each, filled with a pattern).
inline Bytes MakePeImage(std::uint32_t peOffset = 0x80, std::uint32_t sections = 3,
                         std::uint32_t sizeOfHeaders = 0x400) {
  const std::size_t optionalSize = 224;
  Bytes image(sizeOfHeaders + sections * 0x200, 0);
  image[0] = 'M';
  image[1] = 'Z';
  const char dosText[] = "This program cannot be run in DOS mode.";
  for (std::size_t i = 0; i + 1 < sizeof dosText && 0x4E + i < peOffset; ++i)
    image[0x4E + i] = static_cast<std::uint8_t>(dosText[i]);
  Put32(image, 0x3C, peOffset);
  Put32(image, peOffset, 0x00004550); // "PE\0\0"
  const std::size_t file = peOffset + 4;
  Put16(image, file, 0x14C); // i386
  Put16(image, file + 2, sections);
  Put32(image, file + 4, 0x5F5E1000); // time stamp
  Put16(image, file + 16, optionalSize);
  Put16(image, file + 18, 0x0102);
  const std::size_t optional = file + 20;
  Put16(image, optional, 0x10B);
  Put32(image, optional + 16, 0x1000);   // entry point
  Put32(image, optional + 28, 0x400000); // image base
  Put32(image, optional + 32, 0x1000);   // section alignment
  Put32(image, optional + 36, 0x200);    // file alignment
  Put32(image, optional + 56, 0x1000 * (sections + 1));
  Put32(image, optional + 60, sizeOfHeaders);
  Put16(image, optional + 68, 2);  // GUI
  Put32(image, optional + 92, 16); // data directories
  for (std::uint32_t s = 0; s < sections; ++s) {
    const std::size_t header = optional + optionalSize + s * 40;
    image[header] = '.';
    image[header + 1] = static_cast<std::uint8_t>('a' + s);
    Put32(image, header + 8, 0x200);
    Put32(image, header + 12, 0x1000 * (s + 1));
    Put32(image, header + 16, 0x200);
    Put32(image, header + 20, sizeOfHeaders + s * 0x200);
    for (std::size_t i = 0; i < 0x200; ++i)
      image[sizeOfHeaders + s * 0x200 + i] = static_cast<std::uint8_t>(i * 7 + s);
  }
  return image;
}

// An .ico file with a 16x16 and a 32x32 image of 32 bits a pixel, each a BITMAPINFOHEADER, its
// pixels (a pattern that differs by size) and a clear mask.
inline Bytes MakeIcoFile() {
  const std::uint32_t sizes[] = {16, 32};
  Bytes file(6 + 16 * 2, 0);
  Put16(file, 2, 1);
  Put16(file, 4, 2);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::uint32_t n = sizes[i];
    const std::uint32_t mask = ((n + 31) / 32 * 4) * n;
    Bytes image(40 + n * n * 4 + mask, 0);
    Put32(image, 0, 40);
    Put32(image, 4, n);
    Put32(image, 8, 2 * n);
    Put16(image, 12, 1);
    Put16(image, 14, 32);
    Put32(image, 20, n * n * 4 + mask);
    for (std::uint32_t p = 0; p < n * n; ++p)
      Put32(image, 40 + 4 * p, 0xFF000000u | ((p * 2654435761u >> 8) ^ n));
    const std::size_t entry = 6 + 16 * i;
    file[entry] = static_cast<std::uint8_t>(n);
    file[entry + 1] = static_cast<std::uint8_t>(n);
    Put16(file, entry + 4, 1);
    Put16(file, entry + 6, 32);
    Put32(file, entry + 8, static_cast<std::uint32_t>(image.size()));
    Put32(file, entry + 12, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), image.begin(), image.end());
  }
  return file;
}

inline std::string SampleFolder() { return std::string(EAPACK_SOURCE_DIR) + "/examples/sample-ea"; }

// The tool's command line run in this process: its exit status and what it printed.
struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

inline TRun RunCommand(const std::vector<std::string> &args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunEapack(args, out, err);
  return {status, out.str(), err.str()};
}

} // namespace eapack::test
