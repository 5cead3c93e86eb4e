#pragma once
// The vendor's sign command, run on the uninstaller program and then on the installer. A command
// line for the system's shell in which {file} stands for the file to sign and, for tools that
// write the signed copy elsewhere, {out} for where to write it; without {out} the file is signed in
// place.
#include <string>

#include "core/Exceptions.h"

namespace eapack {

class ESignError : public Exception {
  using Exception::Exception;
};

// What is wrong with a sign command; empty when it can serve.
std::string SignCommandProblem(const std::string &command);

// The command line for one file: each placeholder, with the quotes the vendor may have put around
// it, becomes the path quoted for the shell, so that no character of a path is interpreted.
std::string ExpandSignCommand(const std::string &command, const std::string &file, const std::string &out);

// Runs the command on the file at `path`; `what` names it in messages ("the installer"). Raises
// ESignError with the command's output when it fails or leaves no file; the file at `path` is then
// as the command left it.
void SignFile(const std::string &command, const std::string &path, const std::string &what);

} // namespace eapack
