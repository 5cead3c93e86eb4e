// The package reader on arbitrary bytes. Inputs shorter than the stub header, and inputs whose first
// byte is odd, get a start offset at 136 that points just past it, so that most inputs reach the
// field list instead of stopping at an offset outside the data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "package/PvClasses.h"

namespace {
constexpr std::size_t kHeader = 140;

std::vector<std::uint8_t> Image(const std::uint8_t *data, std::size_t size) {
  std::vector<std::uint8_t> image;
  if (size < kHeader) {
    image.assign(kHeader, 0);
    image.insert(image.end(), data, data + size);
  } else {
    image.assign(data, data + size);
    if ((data[0] & 1) == 0)
      return image; // as it stands, start offset included
  }
  const std::uint8_t offset[4] = {kHeader, 0, 0, 0};
  std::memcpy(image.data() + 136, offset, 4);
  return image;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::vector<std::uint8_t> image = Image(data, size);
  eapack::TBufferStream stream(image.data(), image.size());
  eapack::TPvInstall install;
  try {
    install.LoadFromStream(stream);
  } catch (const eapack::Exception &) {
    return 0; // a read or picture error is a proper answer to broken data
  }
  // The texts of whatever was read decode without failing.
  for (std::int32_t i = 0; i < install.Translations.Count(); ++i)
    if (const auto &id = install.Translations.Items(i).Id)
      (void)install.GetTextFmt2(*id, install.ProductName, install.Publisher);
  return 0;
}
