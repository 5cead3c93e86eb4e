#pragma once
// The integrity data of an installer: one top-level group after the product's fields, which readers
// that do not know it skip as an unknown tag. It holds the length of the whole installer, a checksum
// of the field data before it (everything but the contents and the group itself), a checksum of
// each file's and program's plain contents, in entry order, and a checksum of the stored contents as
// they lie in the file, which a reader checks without deciphering anything.
#include <cstdint>
#include <string>
#include <vector>

#include "package/Checksum.h"

namespace eapack {

class TTagStreamAdapter;
class TPvInstall;

constexpr std::int32_t kTagIntegrity = 31;

// Tags inside the integrity group.
enum : std::int32_t {
  kIntegrityLength = 1,         // integer: the installer's length in bytes
  kIntegrityFieldChecksum = 2,  // block of 16 bytes
  kIntegrityEntryCount = 3,     // integer: file entries, then program entries
  kIntegrityEntryChecksums = 4, // block of 16 bytes per entry
  kIntegrityStoredChecksum = 5, // block of 16 bytes: the bytes after the field list up to the length
};

struct TPvIntegrity {
  std::int64_t Length = -1;
  TChecksum FieldChecksum{};
  bool HasFieldChecksum = false;
  std::int32_t EntryCount = -1;
  std::vector<TChecksum> EntryChecksums;
  TChecksum StoredChecksum{};
  bool HasStoredChecksum = false; // packages written before it have none
  // Computed while reading: the checksum of the package's bytes before the checksum field, and of
  // the bytes from the end of the field list up to Length (fewer where the file ends first).
  TChecksum ActualFieldChecksum{};
  TChecksum ActualStoredChecksum{};
};

// Writes the group. `fieldData` is the buffer that holds the package from its magic on and that the
// adapter writes into: its last field, the checksum, covers everything before it.
void WriteIntegrity(TTagStreamAdapter &adapter, const std::vector<std::uint8_t> &fieldData,
                    std::int64_t length, const std::vector<TChecksum> &entryChecksums,
                    const TChecksum &storedChecksum);
// The size of the group that WriteIntegrity writes for this many entries.
std::int64_t IntegritySize(std::size_t entries);

// Reads the group's fields (the adapter is at its tag) and checksums the package from its magic at
// `packageStart` up to the checksum field. Values whose lengths run past the data are not stored.
void ReadIntegrity(TTagStreamAdapter &adapter, TPvIntegrity &integrity, std::int64_t packageStart);
// Checksums the stored contents: the stream is at the end of the field list.
void ChecksumStoredContents(TStream &stream, TPvIntegrity &integrity);

// What is wrong with a loaded installer of `fileSize` bytes, in a sentence for logs; empty when its
// integrity data match, or when it has none (a package built before them installs as it always did)
// and its field list is complete.
std::string IntegrityProblem(const TPvInstall &install, std::int64_t fileSize);

// The checksum that the integrity data give for entry `index` (files first, then programs), or
// null when there is none.
const TChecksum *EntryChecksum(const TPvInstall &install, std::size_t index);

} // namespace eapack
