// The integrity groups on arbitrary bytes. The input, after its first byte, follows the magic and
// the header of an integrity group, so that it is read as the group's fields and then as the fields
// after it: of a package when the first byte is even, of uninstall data when it is odd. With bit 1
// of the first byte set, the installer's length and field checksum are taken as matching, which
// no fuzzed input could make them, so that the checks after them are reached too.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "package/Integrity.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"
#include "package/TagStreams.h"
#include "package/UninstallData.h"

namespace {
using namespace eapack;

constexpr std::size_t kStub = 140;

std::vector<std::uint8_t> Image(std::uint32_t magic, std::int32_t groupTag, const std::uint8_t *data,
                                std::size_t size) {
  TMemoryStream image(std::vector<std::uint8_t>(kStub, 0));
  image.Data()[136] = kStub;
  image.Seek(0, TSeekOrigin::End);
  TTagStreamAdapter adapter(image);
  adapter.WriteMagic(magic);
  adapter.BeginGroup(groupTag);
  image.WriteBuffer(data, static_cast<std::int64_t>(size));
  return image.Data();
}

void CheckInstaller(const std::vector<std::uint8_t> &image, bool matching) {
  TBufferStream stream(image.data(), image.size());
  TPvInstall install;
  try {
    install.LoadFromStream(stream);
  } catch (const Exception &) {
    return; // a read or picture error is a proper answer to broken data
  }
  const auto size = static_cast<std::int64_t>(image.size());
  if (matching && install.Integrity) {
    install.Integrity->Length = size;
    install.Integrity->FieldChecksum = install.Integrity->ActualFieldChecksum;
  }
  const std::string problem = IntegrityProblem(install, size);
  // Found sound: every entry has its checksum and its contents lie inside the data.
  if (problem.empty() && install.Integrity) {
    const std::size_t entries = install.Files.size() + install.Execs.size();
    if (install.Integrity->Length != size || install.Integrity->EntryChecksums.size() != entries)
      std::abort();
    for (const auto &file : install.Files)
      if (file->DataSize != 0 && (file->DataOffset < 0 || file->DataOffset > size - file->DataSize))
        std::abort();
  }
}

void CheckUninstaller(const std::vector<std::uint8_t> &image) {
  TBufferStream stream(image.data(), image.size());
  TPvUninstall uninstall;
  try {
    uninstall.LoadFromStream(stream);
  } catch (const Exception &) {
    return;
  }
  // Unscrambled roots are never longer than their fields, which lie inside the data.
  std::size_t total = 0;
  for (const std::string &root : uninstall.Roots)
    total += root.size();
  if (total > image.size() || (!uninstall.HasIntegrity && (!uninstall.Intact || !uninstall.Roots.empty())))
    std::abort();
  for (const std::string &path : uninstall.FilesToRemove)
    (void)IsBelowAny(path, uninstall.Roots);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1)
    return 0;
  const std::uint8_t mode = data[0];
  if (mode & 1)
    CheckUninstaller(Image(kUninstallMagic, kUnTagIntegrity, data + 1, size - 1));
  else
    CheckInstaller(Image(kPackageMagic, kTagIntegrity, data + 1, size - 1), (mode & 2) != 0);
  return 0;
}
