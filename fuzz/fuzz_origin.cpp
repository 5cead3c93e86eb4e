// DecodeOrigin accepts any bytes of an origin.txt. What it returns is one line without control
// characters that reads back the same when written as terminals write it (UTF-16 LE after its mark),
// and names the same folder with a trailing backslash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "install/DataFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  const auto latin1 = [](std::string_view ansi) {
    std::u16string text;
    for (const char c : ansi)
      text.push_back(static_cast<unsigned char>(c));
    return text;
  };
  const std::optional<std::u16string> origin = eapack::DecodeOrigin(bytes, latin1);
  if (!origin)
    return 0;
  std::string written = "\xFF\xFE";
  for (const char16_t c : *origin) {
    if (c < 0x20)
      std::abort();
    written.push_back(static_cast<char>(c & 0xFF));
    written.push_back(static_cast<char>(c >> 8));
  }
  if (eapack::DecodeOrigin(written, nullptr) != origin)
    std::abort();
  if (!eapack::SameFolderPath(*origin, *origin + u"\\"))
    std::abort();
  return 0;
}
