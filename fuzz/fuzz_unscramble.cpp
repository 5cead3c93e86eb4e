// UnscrambleText accepts any input; scrambling its output and unscrambling again is stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "package/EncDec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::string bytes = eapack::UnscrambleText(input);
  if (bytes.size() > (size + 3) / 4 * 3)
    std::abort();
  if (eapack::UnscrambleText(eapack::ScrambleText(bytes)) != bytes)
    std::abort();
  return 0;
}
