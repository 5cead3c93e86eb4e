#include <utility>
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
  const DWORD flags = options.Suspended ? CREATE_SUSPENDED : 0;
  if (!CreateProcessW(app.empty() ? nullptr : app.c_str(), lineBuffer.data(), nullptr, nullptr, FALSE, flags,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    if (error)
      *error = GetLastError();
    return std::nullopt;
  }
  return TProcess(info.hProcess, info.hThread, info.dwProcessId);
}

TProcess::TProcess(TProcess &&other) noexcept
    : Process_(std::exchange(other.Process_, nullptr)), Thread_(std::exchange(other.Thread_, nullptr)),
      Id_(other.Id_) {}

TProcess &TProcess::operator=(TProcess &&other) noexcept {
  if (this != &other) {
    Close();
    Process_ = std::exchange(other.Process_, nullptr);
    Thread_ = std::exchange(other.Thread_, nullptr);
    Id_ = other.Id_;
  }
  return *this;
}

TProcess::~TProcess() { Close(); }

void TProcess::Close() {
  if (Process_)
    CloseHandle(std::exchange(Process_, nullptr));
  if (Thread_)
    CloseHandle(std::exchange(Thread_, nullptr));
}

bool TProcess::Wait(unsigned ms) { return Process_ && WaitForSingleObject(Process_, ms) != WAIT_TIMEOUT; }

void TProcess::WaitPumping(const std::function<void()> &idle, unsigned sliceMs) {
  while (!Wait(sliceMs))
    if (idle)
      idle();
}

std::optional<unsigned long> TProcess::ExitCode() const {
  DWORD code = 0;
  if (!Process_ || !GetExitCodeProcess(Process_, &code) || code == STILL_ACTIVE)
    return std::nullopt;
  return code;
}

void TProcess::Resume() {
  if (Thread_)
    ResumeThread(Thread_);
}

bool TProcess::SetIdlePriority() { return Process_ && SetPriorityClass(Process_, IDLE_PRIORITY_CLASS); }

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
