// A program for the install tests: appends its command line and current folder, as one line
// "command line|folder" in UTF-8, to the file named by its own path plus ".log". A command line that
// contains "sleep=N" makes it wait N milliseconds first.
#include <cwchar>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main() {
  const std::wstring line = GetCommandLineW();
  if (const auto at = line.find(L"sleep="); at != std::wstring::npos)
    Sleep(static_cast<DWORD>(std::wcstoul(line.c_str() + at + 6, nullptr, 10)));
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t folder[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  const std::wstring record = line + L"|" + folder + L"\r\n";
  char bytes[4 * MAX_PATH * 4];
  const int n = WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), bytes,
                                    sizeof(bytes), nullptr, nullptr);
  HANDLE log = CreateFileW((std::wstring(self) + L".log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE)
    return 2;
  DWORD written = 0;
  WriteFile(log, bytes, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(log);
  return 0;
}
