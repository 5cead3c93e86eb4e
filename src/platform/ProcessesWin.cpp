#include <vector>

#include "platform/Processes.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

std::optional<TProcess> TProcess::Start(const std::string &application, const std::string &commandLine,
                                        const std::string &currentFolder, const TStartOptions &options,
                                        unsigned long *error) {
  const std::wstring app = AnsiToWide(application);
  const std::wstring line = AnsiToWide(commandLine);
  std::vector<wchar_t> lineBuffer(line.begin(), line.end()); // CreateProcessW may write into it
  lineBuffer.push_back(L'\0');
  const std::wstring folder = AnsiToWide(currentFolder);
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
  if (!CreateProcessW(app.empty() ? nullptr : app.c_str(), lineBuffer.data(), nullptr, nullptr, FALSE, flags,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    if (error)
      *error = GetLastError();
    return std::nullopt;
  }
  TProcess process(info.hProcess, info.hThread, info.dwProcessId);
  if (options.IdlePriority)
    process.SetIdlePriority();
  return process;
}

void TProcess::Close() {
  Process_.Reset();
  Thread_.Reset();
}

bool TProcess::Wait(unsigned ms) {
  return Process_ && WaitForSingleObject(Process_.Raw(), ms) != WAIT_TIMEOUT;
}

void TProcess::WaitPumping(const std::function<void()> &idle, unsigned sliceMs) {
  while (!Wait(sliceMs))
    if (idle)
      idle();
}

std::optional<unsigned long> TProcess::ExitCode() const {
  DWORD code = 0;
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
