#pragma once
#include <string>

#include "package/Cipher.h"

namespace eapack {

// The 65 symbols of the scrambled text form: 64 digits, then the padding symbol.
inline constexpr char kScrambleSymbols[66] =
    "ZifFc~SurLT_qYPmKJM5dQhepb!vX0wOzVoajxIEnRCg9-sG1AD6.yUNWBH2l4378";
// Combined by XOR with every stored byte of the file-contents key.
constexpr std::uint8_t kKeyMask = 0xA7;

// Printable form of any byte string: four symbols for every three bytes.
std::string ScrambleText(const std::string &bytes);
// The bytes of a scrambled form; never fails (unknown symbols count as digit 0).
std::string UnscrambleText(const std::string &text);
// The stored (masked) key bytes to the key, and back: the same operation.
TCipherKey MaskKey(const TCipherKey &key);

} // namespace eapack
