#pragma once
#include <memory>
#include <string>

#include "core/Exceptions.h"
#include "package/PvClasses.h"

namespace eapack {

// A problem with a file given to inspect or extract; the message names the file.
class EInputError : public Exception {
  using Exception::Exception;
};

// Loads an installer and checks it whole: the package is complete (closed by its end marker, no
// field running past the file) and every entry's contents lie inside the file. Raises EInputError
// for anything else: not an installer, an uninstaller (not supported yet), damaged data.
std::unique_ptr<TPvInstall> OpenInstaller(const std::string &path);

// A summary for people.
std::string InspectText(const TPvInstall &install);
// One JSON object (see the README for its keys).
std::string InspectJson(const TPvInstall &install);

} // namespace eapack
