/*
 * Starts processes through CreateProcessW after converting the UTF-8 arguments to UTF-16, carrying
 * the options in the startup info and creation flags, and briefly changing this program's own
 * environment so that the child inherits the requested variables. The TProcess returned owns the
 * process and thread handles: waits and the exit code read the process handle, Resume uses the
 * thread handle, SetIdlePriority uses both, and Close drops both. ProcessPendingMessages drains
 * this thread's message queue, work an idle callback of WaitPumping can do.
 */
#include <optional>
#include <vector>

#include "platform/Processes.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// Sets variables in this program's environment for a program it starts, which inherits them, and
// restores the previous values when it goes. The system keeps the block in the order its readers
// expect.
class TEnvironmentOverride {
public:
  explicit TEnvironmentOverride(const std::vector<std::pair<std::string, std::string>> &variables) {
    for (const auto &[name, value] : variables) {
      const std::wstring wideName = Utf8ToWide(name);
      std::optional<std::wstring> old;
      // Called with no buffer, this returns the size needed including the terminating zero, or 0
      // when the variable is not set; the saved value then stays empty and the destructor deletes
      // the variable.
      const DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
      if (length > 0) {
        std::wstring buffer(length, L'\0');
        const DWORD got = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), length);
        // The second call returns the characters copied without the zero, so for "abc" length is 4
        // and got is 3; if the value grew between the calls, got is a size again and the saved
        // value becomes empty.
        buffer.resize(got < length ? got : 0);
        old = buffer;
      }
      Saved_.emplace_back(wideName, old);
      SetEnvironmentVariableW(wideName.c_str(), Utf8ToWide(value).c_str());
    }
  }
  TEnvironmentOverride(const TEnvironmentOverride &) = delete;
  TEnvironmentOverride &operator=(const TEnvironmentOverride &) = delete;
  ~TEnvironmentOverride() {
    // Restoring in reverse order means a name listed twice ends with its value from before the
    // first override, because the later entry saved the first override's value.
    for (auto it = Saved_.rbegin(); it != Saved_.rend(); ++it)
      SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  }

private:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> Saved_;
};

} // namespace

std::optional<TProcess> TProcess::Start(const std::string &application, const std::string &commandLine,
                                        const std::string &currentFolder, const TStartOptions &options,
                                        unsigned long *error) {
  const std::wstring app = Utf8ToWide(application);
  const std::wstring line = Utf8ToWide(commandLine);
  // CreateProcessW requires a writable command line, so the text is copied into a zero-terminated
  // buffer of its own.
  std::vector<wchar_t> lineBuffer(line.begin(), line.end()); // CreateProcessW may write into it
  lineBuffer.push_back(L'\0');
  const std::wstring folder = Utf8ToWide(currentFolder);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (options.Hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION info{};
  DWORD flags = options.Suspended ? CREATE_SUSPENDED : 0;
  if (options.IdlePriority)
    flags |= IDLE_PRIORITY_CLASS;
  // The override lasts until Start returns, which covers the CreateProcessW call; the child
  // receives the environment as it stands at creation.
  const TEnvironmentOverride environment(options.Environment);
  // An empty application passes null, so the system takes the program from the first token of the
  // command line.
  if (!CreateProcessW(app.empty() ? nullptr : app.c_str(), lineBuffer.data(), nullptr, nullptr, FALSE, flags,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    if (error)
      *error = GetLastError();
    return std::nullopt;
  }
  TProcess process(info.hProcess, info.hThread, info.dwProcessId);
  // Priority is set again after creation because the creation flag is not honoured everywhere and
  // does not lower the thread.
  if (options.IdlePriority)
    process.SetIdlePriority();
  return process;
}

void TProcess::Close() {
  Process_.Reset();
  Thread_.Reset();
}

bool TProcess::Wait(unsigned ms) {
  // Any result other than a timeout, including a failed wait, counts as ended.
  return Process_ && WaitForSingleObject(Process_.Raw(), ms) != WAIT_TIMEOUT;
}

void TProcess::WaitPumping(const std::function<void()> &idle, unsigned sliceMs) {
  while (!Wait(sliceMs))
    if (idle)
      idle();
}

std::optional<unsigned long> TProcess::ExitCode() const {
  DWORD code = 0;
  // A process that really exits with the code STILL_ACTIVE, 259, is reported as still running.
  if (!Process_ || !GetExitCodeProcess(Process_.Raw(), &code) || code == STILL_ACTIVE)
    return std::nullopt;
  return code;
}

void TProcess::Resume() {
  if (Thread_)
    ResumeThread(Thread_.Raw());
}

bool TProcess::SetIdlePriority() {
  const bool process = Process_ && SetPriorityClass(Process_.Raw(), IDLE_PRIORITY_CLASS);
  const bool thread = Thread_ && SetThreadPriority(Thread_.Raw(), THREAD_PRIORITY_IDLE);
  return process && thread;
}

void ProcessPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit for the main loop to see.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

} // namespace eapack
