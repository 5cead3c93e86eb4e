// The search for a signature after the package on arbitrary bytes. The input's first 4 bytes (little
// endian) are the length the integrity data record, the rest is the file. A table found must lie
// where a signing tool puts it: at that length rounded up to 8 bytes, up to the end of the file,
// of at least one whole entry.
#include <cstdint>
#include <cstdlib>

#include "core/Streams.h"
#include "package/Signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace eapack;
  if (size < 4)
    return 0;
  const std::int64_t recorded = static_cast<std::int64_t>(data[0]) | static_cast<std::int64_t>(data[1]) << 8 |
                                static_cast<std::int64_t>(data[2]) << 16 |
                                static_cast<std::int64_t>(data[3]) << 24;
  TBufferStream file(data + 4, size - 4);
  const auto fileSize = static_cast<std::int64_t>(size - 4);
  const std::optional<TCertificateTable> table = TrailingCertificateTable(file, fileSize, recorded);
  const std::int64_t length = LengthWithoutSignature(file, fileSize, recorded);
  if (table) {
    if (table->Offset != (recorded + 7) / 8 * 8 || table->Offset + table->Size != fileSize ||
        table->Entries < 1 || table->Entries * 8 > table->Size || length != recorded)
      std::abort();
  } else if (length != fileSize) {
    std::abort();
  }
  return 0;
}
