#pragma once
// Gives an installer whose stored contents were changed the integrity data that match them, as a
// faulty writer would: then only the checks made while deciphering and after it can find the change.
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "core/Streams.h"
#include "package/PvClasses.h"

namespace eapack::test {

template <class TBytes> void Reseal(TBytes &bytes) {
  auto load = [&] {
    TPvInstall install;
    TBufferStream stream(bytes.data(), bytes.size());
    install.LoadFromStream(stream);
    if (!install.Integrity)
      throw std::runtime_error("Reseal: no integrity data");
    return *install.Integrity;
  };
  // Each checksum is found by its value: 16 bytes that occur once.
  auto replace = [&](const TChecksum &from, const TChecksum &to) {
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end(),
                                [](auto a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    if (at == bytes.end())
      throw std::runtime_error("Reseal: checksum not found");
    std::transform(to.begin(), to.end(), at,
                   [](std::uint8_t b) { return static_cast<typename TBytes::value_type>(b); });
  };
  const TPvIntegrity before = load();
  replace(before.StoredChecksum, before.ActualStoredChecksum);
  const TPvIntegrity after = load(); // the fields' checksum covers the one just written
  replace(after.FieldChecksum, after.ActualFieldChecksum);
}

} // namespace eapack::test
