#pragma once
// Starting programs and waiting for them while the user interface stays responsive.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Handles.h"

namespace eapack {

struct TStartOptions {
  bool Suspended = false;    // the first thread waits for Resume
  bool Hidden = false;       // the program's first window is not shown
  bool IdlePriority = false; // the process and its first thread run only when nothing else does
  // Variables (name, value; UTF-8) set in the program's environment, over this program's.
  std::vector<std::pair<std::string, std::string>> Environment;
};

// A started process; closes its process and thread handles when it goes.
class TProcess {
public:
  // Starts `application` (a full path; UTF-8) with the command line as the program receives it, in
  // `currentFolder` (the caller's own when empty), inheriting no handles, with this program's
  // environment. Nothing, with the system's error code in `error` if given, when it cannot start.
  static std::optional<TProcess> Start(const std::string &application, const std::string &commandLine,
                                       const std::string &currentFolder, const TStartOptions &options = {},
                                       unsigned long *error = nullptr);

  // Waits for the process to end, `sliceMs` at a time, calling `idle` after each slice in which it
  // did not end. No overall limit.
  void WaitPumping(const std::function<void()> &idle, unsigned sliceMs = 200);
  // Waits at most `ms`; true when the process has ended.
  bool Wait(unsigned ms);
  // The exit code once the process has ended, nothing while it runs.
  std::optional<unsigned long> ExitCode() const;
  unsigned long Id() const { return Id_; }
  void Resume();
  // Lowers the process and its first thread to idle priority (the creation flag for it is not
  // honoured everywhere).
  bool SetIdlePriority();
  void Close();

private:
  TProcess(void *process, void *thread, unsigned long id) : Process_(process), Thread_(thread), Id_(id) {}
  TKernelHandle Process_;
  TKernelHandle Thread_;
  unsigned long Id_ = 0;
};

// Lets the message loop of this thread serve whatever is pending (painting, input), then returns.
void ProcessPendingMessages();

} // namespace eapack
