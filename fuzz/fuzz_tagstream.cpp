// Walks arbitrary bytes as a tagged field list the way every reader does: reads known tags by a
// type chosen from the tag, skips the rest, descends into groups.
#include <cstddef>
#include <cstdint>

#include "core/Streams.h"
#include "package/TagStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  eapack::TBufferStream stream(data, size);
  eapack::TTagStreamAdapter adapter(stream);
  if (size > 0 && (data[0] & 1))
    (void)adapter.CheckMagic(0x4B505851);
  int groups = 0;
  while (adapter.ReadField()) {
    switch (adapter.Tag() & 7) {
    case 1:
      (void)adapter.ReadBool();
      break;
    case 2:
      (void)adapter.ReadInteger();
      break;
    case 3:
      (void)adapter.ReadString();
      break;
    case 4:
      // a known group: read its fields, skipping each
      if (++groups < 64)
        while (adapter.ReadField())
          adapter.SkipValue();
      break;
    default:
      adapter.SkipValue();
      break;
    }
  }
  return 0;
}
