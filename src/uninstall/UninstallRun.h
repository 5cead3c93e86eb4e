#pragma once
// The uninstall run over loaded uninstall data (Windows).
#include "package/PvUninstall.h"

namespace eapack {

// Removes the recorded files and links, then the recorded folders when they are empty, then the
// product's entry in the list of installed programs, reporting each step through the data's
// OnProgress. A file that cannot be deleted is a warning line; the run goes on.
class TUninstallRun {
public:
  explicit TUninstallRun(TPvUninstall &uninstall) : Uninstall_(uninstall) {}
  TUninstallRun(const TUninstallRun &) = delete;
  TUninstallRun &operator=(const TUninstallRun &) = delete;

  void Execute();

private:
  TPvUninstall &Uninstall_;
};

} // namespace eapack
