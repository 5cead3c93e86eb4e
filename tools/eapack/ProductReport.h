#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Exceptions.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"
#include "package/Signature.h"

namespace eapack {

// A problem with a file given to inspect or extract; the message names the file.
class EInputError : public Exception {
  using Exception::Exception;
};

// What is appended to a file: a package (an installer) or uninstall data (Uninstall.exe).
enum class TAppendedKind { Installer, Uninstaller };

// Reads the start offset and the magic. Raises EInputError for a file with neither appended.
TAppendedKind AppendedKindOf(const std::string &path);

// Loads an installer and checks it whole: the package is complete (closed by its end marker, no
// field running past the file) and every entry's contents lie inside the file. Raises EInputError
// for anything else: not an installer, an uninstaller (which holds no package), damaged data.
std::unique_ptr<TPvInstall> OpenInstaller(const std::string &path);
// Loads an uninstaller and checks its uninstall data whole: every field within the file, nothing
// after the last one. Raises EInputError for anything else.
std::unique_ptr<TPvUninstall> OpenUninstaller(const std::string &path);

// The length that an installer's integrity data are checked against: the file's size, or the
// length they record when all that follows it is a signature added after the build, which
// `Signature` then describes. Raises EInputError when the file cannot be read.
struct TInstallerLength {
  std::int64_t Checked = 0;
  std::optional<TCertificateTable> Signature;
};
TInstallerLength InstallerLength(const std::string &path, const TPvInstall &install);

// A summary for people. An installer's integrity data are checked against `length` (see
// InstallerLength); `signature` is shown when given.
std::string InspectText(const TPvInstall &install, std::int64_t length,
                        const std::optional<TCertificateTable> &signature = std::nullopt);
std::string InspectText(const TPvUninstall &uninstall);
// One JSON object (see the README for its keys).
std::string InspectJson(const TPvInstall &install, std::int64_t length,
                        const std::optional<TCertificateTable> &signature = std::nullopt);
std::string InspectJson(const TPvUninstall &uninstall);

} // namespace eapack
