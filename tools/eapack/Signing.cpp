/*
 * Builds a shell command line for one file from the vendor's sign command and runs it.
 * ExpandSignCommand puts shell-quoted paths in place of {file} and {out}. When {out} is present,
 * SignFile has the command write to a sibling temporary with a random suffix, then renames that
 * over the original. A scope guard deletes the temporary on any failure before that rename.
 */
#include "Signing.h"

#include "ToolPlatform.h"
#include "core/ScopeGuard.h"

namespace eapack {

namespace {

constexpr const char *kFile = "{file}";
constexpr const char *kOut = "{out}";

// Replaces each `placeholder` (and a pair of quotes right around it) by `value`.
std::string ReplacePlaceholder(const std::string &command, const std::string &placeholder,
                               const std::string &value) {
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = command.find(placeholder, from)) != std::string::npos;) {
    std::size_t begin = at, end = at + placeholder.size();
    // A matching quote directly on each side of the placeholder is replaced too, so `"{file}"`
    // becomes just the quoted path rather than the path wrapped in a second pair. The `begin >
    // from` test keeps a quote that ended the previous span from counting again.
    if (begin > from && end < command.size() && (command[begin - 1] == '"' || command[begin - 1] == '\'') &&
        command[end] == command[begin - 1]) {
      --begin;
      ++end;
    }
    result += command.substr(from, begin - from) + value;
    // The search goes on in `command`, not in `result`, so a path containing the placeholder is
    // not expanded again by this call.
    from = end;
  }
  return result + command.substr(from);
}

// The command's output for a message: without the blank end, indented.
std::string OutputText(const std::string &output) {
  std::string text = output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  if (text.empty())
    return " It wrote nothing.";
  std::string indented = " It wrote:\n  ";
  for (const char c : text)
    indented += c == '\n' ? std::string("\n  ") : std::string(1, c);
  return indented;
}

} // namespace

std::string SignCommandProblem(const std::string &command) {
  if (command.find(kFile) == std::string::npos)
    return "the sign command names no file to sign: it needs {file} where the file goes";
  return {};
}

std::string ExpandSignCommand(const std::string &command, const std::string &file, const std::string &out) {
  return ReplacePlaceholder(ReplacePlaceholder(command, kFile, ShellQuoted(file)), kOut, ShellQuoted(out));
}

void SignFile(const std::string &command, const std::string &path, const std::string &what) {
  const bool separateOutput = command.find(kOut) != std::string::npos;
  // Without {out} the command signs in place, so the file checked afterwards is `path` itself.
  const std::string out = separateOutput ? path + ".signed-" + RandomSuffix() + ".exe" : path;
  TScopeGuard removeOut([&] {
    if (separateOutput)
      DeleteOutputFile(out);
  });
  const TCommandResult result = RunShellCommand(ExpandSignCommand(command, path, out));
  if (result.Status != 0)
    throw ESignError("The sign command failed on " + what + " (" +
                     (result.Status < 0 ? std::string("it did not run to its end")
                                        : "exit status " + std::to_string(result.Status)) +
                     ")." + OutputText(result.Output));
  // An exit status of 0 is not enough: the expected file must also exist. That is the temporary
  // for separate output, or else the original path.
  if (!GetFileInfo(out).IsFile)
    throw ESignError("The sign command left no signed file for " + what + " at " + out + "." +
                     OutputText(result.Output));
  if (separateOutput) {
    RenameReplacing(out, path);
    // The guard is released only after the rename has returned, so a rename that throws still has
    // the temporary deleted.
    removeOut.Release();
  }
}

} // namespace eapack
