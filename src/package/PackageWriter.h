#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "package/Checksum.h"
#include "package/Cipher.h"
#include "package/PvProduct.h"

namespace eapack {

class EPackageWriteError : public Exception {
  using Exception::Exception;
};

// Where the contents of one packaged file come from: a file on disk, read while the package is
// written (never held in memory as a whole), or bytes in memory when Path is empty.
struct TPackageSource {
  std::string Path;
  std::vector<std::uint8_t> Bytes;
};

// Strings are UTF-8: stored as they are, marked as UTF-8 when one is not ASCII (kTagCodePage); times
// are Windows FILETIMEs.
struct TPackageFile {
  std::string Target;
  std::uint64_t Created = 0;
  std::uint64_t Modified = 0;
  std::string Shortcut;
  bool KeepNewer = false;
  bool KeepOnUninstall = false;
  TPackageSource Contents;
};

struct TPackageExec {
  bool UseExisting = false; // nothing is stored; Contents is not used
  std::string Target;
  std::string Caption;
  std::string Parameters;
  std::int32_t RunAt = 0;
  std::uint64_t Created = 0;
  std::uint64_t Modified = 0;
  TPackageSource Contents;
};

struct TPackageTranslation {
  std::int32_t Id = 0;
  std::string Text;           // UTF-8, stored as it is
  std::uint16_t Language = 0; // a Windows language id; 0, the default language, is not written
};

// Installers are read with 32-bit signed offsets: the whole file stays below this size.
constexpr std::int64_t kMaxInstallerSize = std::int64_t{1} << 31;

// Writes the package of an installer: magic, the product's fields (strings scrambled, key masked),
// banner, file, program and translation groups, the integrity group, end marker, then the
// enciphered contents in the order of the entries. The field list is written twice: the second time
// with the checksum of the stored contents, which are known once they are written. The same data, key and
// stub give the same bytes.
class TPackageWriter : public TPvProduct {
public:
  std::string LicenseText;
  std::string InfoText;
  std::string NewsText;
  std::string SettingsOverride;
  std::int32_t Theme = 0; // TWizardTheme; 0 (as Windows has it) is not written
  TCipherKey FileKey{};
  std::vector<std::uint8_t> Banner;           // a JPEG file; none when empty
  std::vector<std::uint8_t> UninstallerPatch; // see SignedUninstaller.h; none when empty
  std::vector<TPackageFile> Files;
  std::vector<TPackageExec> Execs;
  std::vector<TPackageTranslation> Translations;

  // The size of the installer that WriteInstaller would write with a stub of this length. Opens
  // the source files for their sizes.
  std::int64_t InstallerSize(std::int64_t stubLength) const;

  // Writes the stub (a prepared image, see StubImage.h) with the start offset at 136, then the
  // package, at the target's position 0. Raises EPackageWriteError when the installer would reach
  // 2 GiB or a source file changed its size since it was measured; stream errors pass through.
  void WriteInstaller(const std::vector<std::uint8_t> &stub, TStream &target) const;

private:
  // Some string is not ASCII: all are stored as UTF-8 and marked so.
  bool NeedsUtf8() const;
  std::vector<std::int64_t> ContentSizes() const;
  // The checksums of the plain contents, files first, then programs (nothing stored: no bytes).
  std::vector<TChecksum> ContentChecksums(const std::vector<std::int64_t> &sizes) const;
  std::int64_t TotalSize(std::int64_t stubLength, const std::vector<std::int64_t> &sizes) const;
  // With `checksums` null the integrity group holds zeros in their place (for measuring).
  std::vector<std::uint8_t> FieldList(std::int64_t contentsStart, const std::vector<std::int64_t> &sizes,
                                      const std::vector<TChecksum> *checksums = nullptr,
                                      const TChecksum &storedChecksum = {}) const;
};

} // namespace eapack
