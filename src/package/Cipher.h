#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/Exceptions.h"
#include "core/Streams.h"

namespace eapack {

class ECipherException : public Exception {
  using Exception::Exception;
};

using TCipherKey = std::array<std::uint8_t, 16>;

enum class TAesImplementation {
  Best,         // AES-NI where the processor has it, the constant-time code otherwise
  AesNi,        // only where the processor has it
  ConstantTime, // always available
};

// AES-128 in electronic codebook mode over whole 16-byte blocks, in place.
class TAesEcb {
public:
  explicit TAesEcb(const TCipherKey &key, TAesImplementation implementation = TAesImplementation::Best);
  ~TAesEcb();
  TAesEcb(const TAesEcb &) = delete;
  TAesEcb &operator=(const TAesEcb &) = delete;

  void Decrypt(std::uint8_t *data, std::size_t blocks);
  void Encrypt(std::uint8_t *data, std::size_t blocks);
  bool UsesAesNi() const;

  static bool AesNiAvailable();

private:
  struct TState;
  TState *State_;
};

// Deciphers the contents of one packaged file: whole blocks from the source's position, the last
// one carrying the count of its data bytes in its final byte. Raises ECipherException "Invalid file
// format" for a short block, and for a final block whose count is above 15 (nothing of that block is
// written).
void DecipherContents(TStream &source, TStream &target, const TCipherKey &key);
// The enciphering direction: `count` bytes from the source's position become 16 * (count / 16 + 1)
// bytes on the target. Returns the number of bytes written.
std::int64_t EncipherContents(TStream &source, std::int64_t count, TStream &target, const TCipherKey &key);
// Size of the enciphered form of `count` bytes.
constexpr std::int64_t EncipheredSize(std::int64_t count) { return (count / 16 + 1) * 16; }

} // namespace eapack
