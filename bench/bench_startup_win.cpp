// Start-up time of a Windows program (under Wine): from starting it to the first visible top-level
// window of a given class that belongs to its process.
//
//   bench_startup_win CLASS PROGRAM [ARGUMENT...]
//
// Prints "STARTUP <milliseconds>", then closes that window (WM_CLOSE) and waits for the program to
// end (ending it by force after 10 s), so that runs never overlap. Exit status 1 when the program
// cannot be started, ends or shows no such window within 30 s. bench/startup-bench.sh runs it by
// turns for two installers.
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/Win.h"

#include <shellapi.h>

namespace {

struct TSearch {
  DWORD ProcessId;
  const wchar_t *ClassName;
  HWND Found;
};

BOOL CALLBACK Match(HWND window, LPARAM param) {
  auto &search = *reinterpret_cast<TSearch *>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t className[256] = {};
  if (processId != search.ProcessId || !IsWindowVisible(window) ||
      !GetClassNameW(window, className, static_cast<int>(std::size(className))) ||
      std::wstring(className) != search.ClassName)
    return TRUE;
  search.Found = window;
  return FALSE;
}

std::wstring Quoted(const std::wstring &argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
    return argument;
  return L"\"" + argument + L"\""; // the programs measured take no arguments with quotes in them
}

} // namespace

int main() {
  int argc = 0;
  wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) {
    std::fprintf(stderr, "usage: bench_startup_win CLASS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::wstring commandLine = Quoted(argv[2]);
  for (int i = 3; i < argc; ++i)
    commandLine += L" " + Quoted(argv[i]);

  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start the program (error %lu)\n", GetLastError());
    return 1;
  }
  auto elapsedMs = [&] {
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
  };

  TSearch search{process.dwProcessId, argv[1], nullptr};
  double shownMs = 0;
  while (true) {
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    shownMs = elapsedMs();
    if (search.Found || shownMs > 30000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
      break;
    Sleep(1);
  }
  int status = 0;
  if (search.Found) {
    std::printf("STARTUP %.1f\n", shownMs);
    PostMessageW(search.Found, WM_CLOSE, 0, 0);
  } else {
    std::fprintf(stderr, "no visible window of that class appeared\n");
    status = 1;
  }
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the program did not end after WM_CLOSE; ended by force\n");
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  LocalFree(argv);
  return status;
}
