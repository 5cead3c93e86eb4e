#pragma once
// Shell links (.lnk files) written through the shell's own link object.
#include <cstdint>
#include <string>

namespace eapack {

// One shell link. Strings are UTF-8. The installer sets Path and WorkingDirectory
// and leaves the rest at their defaults.
class TShellLink {
public:
  std::string Arguments;
  std::string Description;
  std::uint16_t Hotkey = 0; // virtual-key code in the low byte, modifier flags in the high byte
  std::string IconPath;
  std::int32_t IconIndex = -1;
  std::string Path;
  std::int32_t ShowCommand = 1; // a normal window
  std::string WorkingDirectory;

  // Writes the link to linkPath, replacing a file of that name; the folder must exist. Raises
  // EComError when the shell's link object cannot be made or cannot be saved to a file at all; a
  // link that the shell does not save is silently missing, as is one whose path is too long for it.
  // Windows only.
  void SaveToFile(const std::string &linkPath) const;
};

} // namespace eapack
