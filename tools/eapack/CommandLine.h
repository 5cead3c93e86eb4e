#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace eapack {

// Exit statuses of the tool.
constexpr int kExitOk = 0;
constexpr int kExitInput = 1; // a problem with the manifest, a file or the installer
constexpr int kExitUsage = 2; // wrong command line

// Runs one command of the tool (arguments without the program name); messages go to `err`, results
// to `out`. Returns the exit status.
int RunEapack(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace eapack
