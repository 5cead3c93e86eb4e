#pragma once
// The installer's command line, for runs without a person at the screen. Without arguments the
// program is the wizard. Switches are Windows-style and case-insensitive:
//   /S               no window: the wizard's defaults, nothing started at the end
//   /TERMINAL=<dir>  install into this terminal folder instead of the scanned ones (repeatable)
//   /LOG=<file>      every progress line, UTF-8, with a first line naming the run and a last one
//                    with its outcome
//   /LANG=<code>     the texts of this language (de, ru, zh-CN, ...) when the installer has them
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"

namespace eapack {

// What the program ends with.
enum TExitCode : int {
  kExitDone = 0,
  kExitCannotLoad = 1,      // the package or uninstall data cannot be loaded
  kExitUsage = 2,           // an unknown switch, a missing value, a terminal folder that does not exist
  kExitTerminalRunning = 3, // a MetaTrader 4 terminal runs: nothing was written
  kExitWarnings = 4,        // the run ended, but a file could not be written or removed
  kExitFailed = 5,          // the run failed
};

// A wrong command line; the message names the switch.
class EUsageError : public Exception {
  using Exception::Exception;
};

struct TCommandLine {
  bool Silent = false;
  std::vector<std::u16string> Terminals; // in the order given
  std::optional<std::u16string> LogFile;
  std::optional<std::uint16_t> Language; // a Windows language id, from /LANG
};

// The arguments after the program's name, as the system splits them. Raises EUsageError for an
// argument that is no known switch (so that a typing error never starts a silent run), for a switch
// without its value, and for a value given to /S.
TCommandLine ParseCommandLine(const std::vector<std::u16string> &arguments);

// The text that tells how to call the program.
std::u16string UsageText();

// The first line of a log: "<product> v<major>.<minor> <install|uninstall>"; and the last one.
std::string LogHeader(const std::string &productUtf8, std::int32_t major, std::int32_t minor, bool uninstall);
std::string LogOutcome(TExitCode code, const std::string &detail = {});

} // namespace eapack
