// A stand-in for the installer stub: loads the package appended to its own file and shows the
// product's version label, or why the package could not be loaded. Built only as the program
// eapack-stub (EAPACK_STUB_MAIN); the wizard program replaces it.
#ifdef EAPACK_STUB_MAIN

#include <string>

#include "package/PvClasses.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  std::wstring text;
  UINT icon = MB_ICONINFORMATION;
  try {
    eapack::TPvInstall install;
    install.LoadFromFile(eapack::WideToAnsi(path));
    text = eapack::AnsiToWide(install.ProductName) + L" v" + std::to_wstring(install.VersionMajor) + L"." +
           std::to_wstring(install.VersionMinor);
  } catch (const std::exception &e) {
    text = L"The installer cannot be loaded: " + eapack::AnsiToWide(e.what());
    icon = MB_ICONERROR;
  }
  MessageBoxW(nullptr, text.c_str(), L"eapack stub", MB_OK | icon);
  return icon == MB_ICONERROR ? 1 : 0;
}

#endif
