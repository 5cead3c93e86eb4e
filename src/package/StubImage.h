#pragma once
#include <cstdint>
#include <vector>

#include "core/Exceptions.h"

namespace eapack {

class EStubImageError : public Exception {
  using Exception::Exception;
};

// Where the PE headers of a stub begin, so that the start offset of the appended data at offset 136
// lies in the unused area after the DOS header.
constexpr std::uint32_t kStubPeOffset = 256;

// Prepares a Windows program for use as a stub: when its PE headers (signature, file header,
// optional header and section table) do not begin at offset 256, they are moved there and e_lfanew
// is updated; the bytes they leave are zeroed. Raises EStubImageError when the image is not a PE
// program or the moved headers would not fit below SizeOfHeaders and the first section's data.
void PrepareStubImage(std::vector<std::uint8_t> &image);

// Raises EStubImageError unless the image starts with "MZ" and has its PE headers at offset 256.
void CheckStubImage(const std::vector<std::uint8_t> &image);

} // namespace eapack
