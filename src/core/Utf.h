#pragma once
#include <string>
#include <string_view>

namespace eapack {

// UTF-8 <-> UTF-16 without a platform. Neither direction fails: every ill-formed part of the input
// (a stray continuation byte, a cut-off or overlong sequence, an encoded surrogate, a value above
// U+10FFFF, an unpaired surrogate in UTF-16) becomes one U+FFFD REPLACEMENT CHARACTER per maximal
// ill-formed subpart, as Unicode recommends and Windows' own decoder does.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

constexpr char16_t kReplacementChar = u'\xFFFD';

} // namespace eapack
