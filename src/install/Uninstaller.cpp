/*
 * Builds the string parts of the uninstaller's registration: the product's key path below
 * kUninstallKey and the quoted command line.
 */
#include "install/Uninstaller.h"

namespace eapack {

std::optional<std::string> UninstallKeyPath(const std::string &productName,
                                            const std::bitset<256> &leadBytes) {
  if (productName.empty())
    return std::nullopt;
  // A backslash standing on its own rejects the name, while one right after a lead byte belongs to
  // that character and is skipped. Example: "A\B" gives nothing, and "Tool" gives kUninstallKey +
  // "\Tool".
  for (std::size_t i = 0; i < productName.size(); ++i) {
    const auto c = static_cast<unsigned char>(productName[i]);
    if (leadBytes[c] && i + 1 < productName.size())
      ++i; // the second byte of a double-byte character may be a backslash
    else if (c == '\\')
      return std::nullopt;
  }
  return std::string(kUninstallKey) + "\\" + productName;
}

std::string UninstallCommand(const std::string &executablePath) { return "\"" + executablePath + "\""; }

} // namespace eapack
