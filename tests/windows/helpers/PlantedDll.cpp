// A DLL planted beside an installer under the names of system DLLs: loaded, it leaves a file named
// after itself ("uxtheme.dll.loaded") in the folder that EAPACK_PLANTED_MARKERS names, so that a
// test sees which of them a program took from its own folder.
#include "platform/Win.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"EAPACK_PLANTED_MARKERS", folder, MAX_PATH);
  wchar_t module[MAX_PATH];
  const DWORD moduleLength = GetModuleFileNameW(instance, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || moduleLength == 0 || moduleLength >= MAX_PATH)
    return TRUE;
  const wchar_t *name = module;
  for (const wchar_t *c = module; *c; ++c)
    if (*c == L'\\' || *c == L'/')
      name = c + 1;
  wchar_t marker[2 * MAX_PATH + 16];
  lstrcpyW(marker, folder);
  lstrcatW(marker, L"\\");
  lstrcatW(marker, name);
  lstrcatW(marker, L".loaded");
  const HANDLE file =
      CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return TRUE;
}
