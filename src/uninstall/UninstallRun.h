#pragma once
// The uninstall run over loaded uninstall data (Windows).
#include "install/RunReport.h"
#include "package/PvUninstall.h"

namespace eapack {

// Removes the recorded files and links, then the recorded folders when they are empty, then the
// product's entry in the list of installed programs, reporting each step through `report`. A file
// that cannot be deleted is a warning line; the run goes on.
class TUninstallRun {
public:
  TUninstallRun(const TPvUninstall &uninstall, TRunReport &report) : Uninstall_(uninstall), Report_(report) {}
  TUninstallRun(const TUninstallRun &) = delete;
  TUninstallRun &operator=(const TUninstallRun &) = delete;

  void Execute();

private:
  const TPvUninstall &Uninstall_;
  TRunReport &Report_;
};

} // namespace eapack
