#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/Exceptions.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"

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

// A summary for people. An installer's integrity data are checked against `fileSize`, its length.
std::string InspectText(const TPvInstall &install, std::int64_t fileSize);
std::string InspectText(const TPvUninstall &uninstall);
// One JSON object (see the README for its keys).
std::string InspectJson(const TPvInstall &install, std::int64_t fileSize);
std::string InspectJson(const TPvUninstall &uninstall);

} // namespace eapack
