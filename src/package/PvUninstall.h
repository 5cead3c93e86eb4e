#pragma once
#include <string>
#include <vector>

#include "package/PvClasses.h"

namespace eapack {

// The uninstaller's data object: the product data of the installation and the list of what it
// made, read from the data appended to Uninstall.exe.
class TPvUninstall : public TPvData {
public:
  TPvUninstall() = default;
  ~TPvUninstall() override = default;

  void Clear() override;
  // Reads the uninstall data of a data file, or those appended to a program (see SeekAppendedData).
  void LoadFromStream(TStream &stream) override;

  // Paths, in the order the installation made them.
  std::vector<std::string> FilesToRemove;
  std::vector<std::string> FoldersToRemove;
  // From the integrity group of data that have one: the folders the installation wrote below, and
  // whether the data before the group are what was written.
  bool HasIntegrity = false;
  bool Intact = true;
  std::vector<std::string> Roots;
};

} // namespace eapack
