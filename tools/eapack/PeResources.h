#pragma once
// The resources of a Windows program, read from and written into its image, so that the installer
// carries the vendor's name, version and icon instead of the stub's.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Exceptions.h"

namespace eapack {

class EPeResourceError : public Exception {
  using Exception::Exception;
};

constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;
constexpr std::uint32_t kRtVersion = 16;

// A resource type or name: a number, or a UTF-16 name when Name is not empty.
struct TResourceKey {
  std::u16string Name;
  std::uint32_t Id = 0;
  bool operator==(const TResourceKey &) const = default;
  bool operator<(const TResourceKey &other) const {
    if (Name.empty() != other.Name.empty())
      return !Name.empty();
    return Name.empty() ? Id < other.Id : Name < other.Name;
  }
};

// type -> name -> language -> data. Named keys sort before numbered ones, as the directory needs.
using TResourceLanguages = std::map<std::uint32_t, std::vector<std::uint8_t>>;
using TResourceNames = std::map<TResourceKey, TResourceLanguages>;
using TResourceTree = std::map<TResourceKey, TResourceNames>;

// Reads the resource directory of a PE image; every offset and size is checked against the image.
// An image without resources gives an empty tree. Raises EPeResourceError.
TResourceTree ReadPeResources(const std::vector<std::uint8_t> &image);

// Writes `tree` as the image's resources: the resource section is rewritten when it is the image's
// last section, otherwise a new last section is added. The old data directory entry is repointed,
// SizeOfImage updated and the checksum cleared. Raises EPeResourceError when the image cannot take
// it (no room for another section header, a certificate or data after the sections).
void WritePeResources(std::vector<std::uint8_t> &image, const TResourceTree &tree);

// One image of an .ico file, and its directory entry.
struct TIconImage {
  std::uint8_t Width = 0; // 0: 256
  std::uint8_t Height = 0;
  std::uint8_t Colors = 0;
  std::uint16_t Planes = 0;
  std::uint16_t BitCount = 0;
  std::vector<std::uint8_t> Data;
};

// Parses an .ico file. Returns an empty string and fills `images`, or says what is wrong.
std::string ParseIcoFile(const std::vector<std::uint8_t> &bytes, std::vector<TIconImage> &images);

// Replaces the program icon: the first icon group keeps its name and language and takes `images`;
// the icons only it used are dropped, the new ones numbered from the lowest free id. Without a group
// in the tree, group 1 is added.
void ReplaceIconGroup(TResourceTree &tree, const std::vector<TIconImage> &images);

struct TVersionInfo {
  std::uint16_t Major = 0, Minor = 0, Build = 0;
  std::string ProductName; // UTF-8
  std::string CompanyName; // empty: left out
  std::string FileDescription;
  std::string Copyright; // empty: left out
  std::string OriginalFilename;
};

// A VS_VERSIONINFO block: the fixed file and product version major.minor.build.0 and US English
// strings (Translation 0x0409, code page 1200).
std::vector<std::uint8_t> MakeVersionResource(const TVersionInfo &info);
// Replaces every version resource with `data` as version 1, US English.
void SetVersionResource(TResourceTree &tree, std::vector<std::uint8_t> data);

// Reads back the strings of a VS_VERSIONINFO block (key -> UTF-8 value) and its fixed file version
// (MS, LS); for the tests and for inspecting an installer. Raises EPeResourceError when malformed.
struct TVersionView {
  std::uint32_t FileVersionMs = 0, FileVersionLs = 0;
  std::map<std::string, std::string> Strings;
};
TVersionView ReadVersionResource(const std::vector<std::uint8_t> &data);

} // namespace eapack
