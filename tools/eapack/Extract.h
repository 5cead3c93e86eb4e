#pragma once
#include <optional>
#include <string>
#include <vector>

namespace eapack {

// The parts of the path under the extraction folder for a target as the package stores it (ANSI):
// a leading placeholder becomes a folder of its own name in lower case ("{metatrader}"), the rest is
// split at backslashes (and slashes). Empty, with `problem` set, when the target could reach outside
// the folder or name something that is not a plain file: "..", ".", absolute paths, drive letters,
// device names, characters Windows does not allow in names.
std::optional<std::vector<std::string>> ExtractionPath(const std::string &target, std::string *problem);

// Deciphers every file entry and every stored program of the installer into `folder` (created when
// missing), at ExtractionPath of its target, and sets the recorded times. Every target is checked
// before anything is written; existing files are replaced, links are never followed. Raises
// EInputError for a damaged or unsafe installer; a file whose contents do not decipher or do not
// match their checksum in the integrity data is removed first. Returns the paths written.
std::vector<std::string> ExtractInstaller(const std::string &path, const std::string &folder);

} // namespace eapack
