#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"

namespace eapack {

// "QXRM": the magic of the uninstall data appended to Uninstall.exe.
constexpr std::uint32_t kUninstallMagic = 0x4D525851;

// Tags of the uninstall data. 2 to 11 are the product fields with the package's numbers; the
// numbers from 12 on mean other things than in the package.
enum : std::int32_t {
  kUnTagBanner = 12,
  kUnTagFolder = 13, // one folder to remove
  kUnTagFile = 14,   // one file or link to remove
  kUnTagTranslation = 22,
  // Not read by uninstallers that predate it: the folders the installation wrote below and a
  // checksum of the data before it.
  kUnTagIntegrity = 31,
};

// Tags inside the uninstall data's integrity group.
enum : std::int32_t {
  kUnIntegrityRoot = 1,     // scrambled text, repeated: a folder the installation wrote below
  kUnIntegrityChecksum = 2, // block of 16 bytes: the data from the magic up to this field
};

// The data file that holds the uninstall data of a signed uninstaller, beside it: the program's
// path with the extension of its name replaced by ".dat" (Uninstall.exe: Uninstall.dat).
std::string UninstallDataPath(const std::string &programPath);

// True when the stream starts with the uninstall data's magic, as a data file does. Moves the
// stream's position.
bool IsUninstallDataFile(TStream &stream);

// True when `path` is one of `roots` or lies below one (compared without regard to the case of
// ASCII letters, as Windows compares paths; a trailing backslash of a root does not count).
bool IsBelowAny(const std::string &path, const std::vector<std::string> &roots);

// Writes the magic and the fields at the stream's position: the product fields and the banner of
// `product`, one field per installed item in its order, the translations, and the integrity group
// with the folders the installation wrote below (`roots`). The list is not closed by an end marker;
// the data end with the file.
void WriteUninstallData(const TPvData &product, const std::vector<TInstalledItem> &items,
                        const std::vector<std::string> &roots, TStream &stream);
// Writes the uninstall data at the stream's position p and stores p at offset 136.
void AppendUninstallData(const TPvData &product, const std::vector<TInstalledItem> &items,
                         const std::vector<std::string> &roots, TStream &stream);
// Reads the fields at the stream's position into the object (which the caller has cleared). A
// wrong magic reads nothing. A field whose length runs past the data ends the reading, keeping
// what was read before; a banner that runs past the data or is no JPEG picture raises.
void ReadUninstallData(TPvUninstall &uninstall, TStream &stream);

} // namespace eapack
