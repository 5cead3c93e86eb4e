// The uninstall data reader on arbitrary bytes, placed behind a stub as in Uninstall.exe. Inputs
// whose first byte is odd start with the magic, so that most of them reach the field list.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "package/PvUninstall.h"
#include "package/UninstallData.h"

namespace {
constexpr std::size_t kStub = 140;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::uint8_t> image(kStub, 0);
  image[136] = kStub;
  if (size > 0 && (data[0] & 1)) {
    const std::uint8_t magic[4] = {'Q', 'X', 'R', 'M'};
    image.insert(image.end(), magic, magic + 4);
    ++data;
    --size;
  }
  image.insert(image.end(), data, data + size);
  eapack::TBufferStream stream(image.data(), image.size());
  eapack::TPvUninstall uninstall;
  try {
    uninstall.LoadFromStream(stream);
  } catch (const eapack::Exception &) {
    return 0; // a read or picture error is a proper answer to broken data
  }
  // Nothing read lies outside the data, and the texts of what was read decode.
  std::size_t total = uninstall.ProductName.size();
  for (const std::string &path : uninstall.FilesToRemove)
    total += path.size();
  for (const std::string &path : uninstall.FoldersToRemove)
    total += path.size();
  if (total > image.size() * 2)
    __builtin_trap();
  for (std::int32_t i = 0; i < uninstall.Translations.Count(); ++i)
    if (const auto &id = uninstall.Translations.Items(i).Id)
      (void)uninstall.GetTextFmt(*id, uninstall.ProductName);
  return 0;
}
