/*
 * Builds and applies the byte patch that turns a normalized program part into the signed
 * uninstaller. NormalizeProgramPart zeroes the fields that signing and appending change, so the
 * result can serve as the patch base. MakeProgramPatch records where a target differs from that
 * base. ApplyProgramPatch rebuilds the target from base and patch, and it rejects runs that go
 * backwards, overlap, overrun, or leave bytes past the base unfilled. A patch is a 32-bit
 * little-endian length, followed by runs of 32-bit offset, 32-bit count and the bytes themselves.
 */
#include "package/SignedUninstaller.h"

#include <algorithm>

#include "core/LittleEndian.h"
#include "core/Streams.h"
#include "package/Signature.h"
#include "package/StubImage.h"
#include "package/SubStreams.h"

namespace eapack {

namespace {

// Runs closer than this are one run: a run's header costs eight bytes.
constexpr std::size_t kRunGap = 16;

// Appends `value` to the end of the vector as four little-endian bytes.
void Put32(std::vector<std::uint8_t> &out, std::size_t value) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  PutLe32(out, at, static_cast<std::uint32_t>(value));
}

} // namespace

void NormalizeProgramPart(std::vector<std::uint8_t> &image) {
  // The start-offset field must lie inside the image before it is zeroed. The PE fields are
  // already bounded by the image size passed to SigningFields.
  if (image.size() < kStartOffsetPosition + 4)
    throw EProgramPatchError("The program is too short to be an installer's program part");
  TBufferStream stream(image.data(), image.size());
  const std::optional<TSigningFields> fields = SigningFields(stream, static_cast<std::int64_t>(image.size()));
  if (!fields)
    throw EProgramPatchError("The program has no PE headers with a security directory");
  PutLe32(image, kStartOffsetPosition, 0);
  PutLe32(image, static_cast<std::size_t>(fields->ChecksumAt), 0);
  PutLe32(image, static_cast<std::size_t>(fields->SecurityEntryAt), 0);
  PutLe32(image, static_cast<std::size_t>(fields->SecurityEntryAt) + 4, 0);
}

std::vector<std::uint8_t> MakeProgramPatch(const std::vector<std::uint8_t> &base,
                                           const std::vector<std::uint8_t> &target) {
  std::vector<std::uint8_t> patch;
  Put32(patch, target.size());
  // Every target byte past the base's end counts as different, so the patch carries the whole
  // tail.
  auto differs = [&](std::size_t i) { return i >= base.size() || base[i] != target[i]; };
  for (std::size_t i = 0; i < target.size();) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    // A run ends where kRunGap equal bytes follow (or the target ends).
    std::size_t end = i + 1;
    // Extends the run until kRunGap consecutive equal bytes have been seen, and a differing byte
    // resets the count. For example, with differences at 10 and 20, the 9 equal bytes between them
    // are fewer than 16, so both differences join one run.
    for (std::size_t equal = 0; end < target.size() && equal < kRunGap; ++end)
      equal = differs(end) ? 0 : equal + 1;
    // Drops the equal bytes scanned past the last difference, so each run ends on a differing
    // byte.
    while (end > i && !differs(end - 1))
      --end;
    Put32(patch, i);
    Put32(patch, end - i);
    patch.insert(patch.end(), target.begin() + static_cast<std::ptrdiff_t>(i),
                 target.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  return patch;
}

std::vector<std::uint8_t> ApplyProgramPatch(const std::vector<std::uint8_t> &base,
                                            const std::vector<std::uint8_t> &patch) {
  if (patch.size() < 4)
    throw EProgramPatchError("The uninstaller's patch is cut short");
  const std::size_t length = Le32At(patch, 0);
  // Bytes past the base come from the patch, so the program is never longer than both together.
  if (length > base.size() + patch.size())
    throw EProgramPatchError("The uninstaller's patch states a length of " + std::to_string(length) +
                             " bytes, more than it can give");
  // Copies the base up to the stated length. The resize then zero-fills any tail past the base,
  // and the runs must cover that tail.
  std::vector<std::uint8_t> program(
      base.begin(), base.begin() + static_cast<std::ptrdiff_t>(std::min(length, base.size())));
  program.resize(length);
  std::size_t next = 0; // runs ascend and do not overlap
  for (std::size_t at = 4; at < patch.size();) {
    if (patch.size() - at < 8)
      throw EProgramPatchError("The uninstaller's patch is cut short");
    const std::size_t offset = Le32At(patch, at), count = Le32At(patch, at + 4);
    at += 8;
    // `offset < next` rejects runs that go backwards or overlap. The count checks are written as
    // subtractions so that they cannot overflow.
    if (offset < next || offset > length || count > length - offset || count > patch.size() - at)
      throw EProgramPatchError("The uninstaller's patch has a run at " + std::to_string(offset) +
                               " that does not fit");
    // Past the base's end, a run must start exactly where the previous one ended, since no base
    // bytes exist to fill a gap.
    if (offset > base.size() && offset != next)
      throw EProgramPatchError("The uninstaller's patch leaves a gap past the program part");
    std::copy(patch.begin() + static_cast<std::ptrdiff_t>(at),
              patch.begin() + static_cast<std::ptrdiff_t>(at + count),
              program.begin() + static_cast<std::ptrdiff_t>(offset));
    at += count;
    next = offset + count;
  }
  if (length > base.size() && next != length)
    throw EProgramPatchError("The uninstaller's patch does not fill the program up to its length");
  return program;
}

} // namespace eapack
