#pragma once
// The run without a window (/S): what the wizard does with its defaults.
#include <string>
#include <vector>

#include "wizard/CommandLine.h"

namespace eapack {

class TRunLog;
class TStartup;

// Install mode: the licence counts as accepted, the terminal folders are the given ones or those
// ChooseTerminalFolders finds, the programs of all four moments run at their moments, nothing is
// started at the end. Uninstall mode removes the product and schedules the self-removal. A running
// terminal ends the run before anything is written. `startup` is loaded; `terminals` are the folders
// given on the command line (GivenTerminalFolders). Returns the exit code; writes the run to `log`
// when there is one.
TExitCode RunSilent(TStartup &startup, const std::vector<std::string> &terminals, TRunLog *log);

// The given terminal folders in the engine's form (UTF-8, no trailing backslash unless a root);
// raises EUsageError naming the first that is not an existing folder.
std::vector<std::string> GivenTerminalFolders(const TCommandLine &line);

} // namespace eapack
