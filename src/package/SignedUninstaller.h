#pragma once
// The signed uninstaller. The uninstaller is the installer's program part; signed by the vendor when
// the installer is built, it differs from that part only where signing writes. The package keeps
// those differences (a patch, a few kilobytes) and the installer writes the signed program from its
// own program part, however the installer itself was signed afterwards.
#include <cstdint>
#include <vector>

#include "core/Exceptions.h"

namespace eapack {

class EProgramPatchError : public Exception {
  using Exception::Exception;
};

// Zeroes what differs between an installer's program part and the same part of the installer once
// signed: the start offset of the appended data (at 136), the PE checksum and the security
// directory entry. What this gives is the uninstaller program that the build signs: without data
// of its own, it reads them from the data file beside it. Raises EProgramPatchError when the image
// has no PE headers with a security directory.
void NormalizeProgramPart(std::vector<std::uint8_t> &image);

// The patch that turns `base` into `target`: the target's length, then runs of (offset, count,
// bytes) where they differ, ascending; every byte past the base's end is in a run.
std::vector<std::uint8_t> MakeProgramPatch(const std::vector<std::uint8_t> &base,
                                           const std::vector<std::uint8_t> &target);

// The program that `patch` makes of `base`. Raises EProgramPatchError when the patch is malformed:
// runs out of order, past its length, or cut short.
std::vector<std::uint8_t> ApplyProgramPatch(const std::vector<std::uint8_t> &base,
                                            const std::vector<std::uint8_t> &patch);

} // namespace eapack
