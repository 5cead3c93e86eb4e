#pragma once
// An Authenticode signature that a vendor adds to an installer after building it. Signing appends a
// certificate table after the package (zero padding to an 8-byte boundary first), points the PE
// security directory at it and changes the PE checksum; the integrity data, written before, record
// the length without it. Such a table belongs to a whole installer; anything else after the package
// is damage.
#include <cstdint>
#include <optional>

namespace eapack {

class TStream;

// Where signing writes into a program's headers: the PE checksum (4 bytes) and the security
// directory entry (8 bytes), as offsets in the file.
struct TSigningFields {
  std::int64_t ChecksumAt = 0;
  std::int64_t SecurityEntryAt = 0;
};

// The signing fields of the PE headers that lie within the first `limit` bytes of the file; nothing
// when it has no such headers or they have no security directory. Moves the stream's position.
std::optional<TSigningFields> SigningFields(TStream &file, std::int64_t limit);

// The certificate table found at the end of a file.
struct TCertificateTable {
  std::int64_t Offset = 0; // in the file
  std::int64_t Size = 0;   // up to the end of the file
  std::int64_t Entries = 0;
};

// The certificate table that follows `recordedLength` when all of the `fileSize` bytes after it
// are zero padding up to the next 8-byte boundary and then the table that the PE security directory
// points at, ending the file and made of whole WIN_CERTIFICATE entries (revision 2.0, any type,
// each starting on an 8-byte boundary). Nothing when anything else follows, or nothing does. Moves
// the stream's position; reads only what lies inside the file.
std::optional<TCertificateTable> TrailingCertificateTable(TStream &file, std::int64_t fileSize,
                                                          std::int64_t recordedLength);

// The length to check the integrity data against: `recordedLength` when only a signature follows
// it, else `fileSize`.
std::int64_t LengthWithoutSignature(TStream &file, std::int64_t fileSize, std::int64_t recordedLength);

} // namespace eapack
