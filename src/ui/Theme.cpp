/*
 * Keeps the one palette the interface draws with and turns the dark choice into Windows calls. The
 * palette is a function-local static set to light or high contrast on first use and replaced only
 * by ChooseTheme, so that must run before windows read colours. Brushes are cached per colour; the
 * three Apply functions do nothing outside the dark palette and find their Windows functions at
 * run time.
 */
#include "ui/Theme.h"

#include <utility>
#include <vector>

namespace eapack {

namespace {

TPalette LightPalette() {
  // Values in TPalette's order: Dark, Window, Face, Text, GreyText, Button, ButtonEdge, Link; the
  // window colour is fixed white while the rest follow the system.
  return {false,
          RGB(255, 255, 255),
          GetSysColor(COLOR_BTNFACE),
          GetSysColor(COLOR_WINDOWTEXT),
          GetSysColor(COLOR_GRAYTEXT),
          GetSysColor(COLOR_BTNFACE),
          GetSysColor(COLOR_BTNSHADOW),
          RGB(0, 0, 255)};
}

TPalette HighContrastPalette() {
  return {false,
          GetSysColor(COLOR_WINDOW),
          GetSysColor(COLOR_BTNFACE),
          GetSysColor(COLOR_WINDOWTEXT),
          GetSysColor(COLOR_GRAYTEXT),
          GetSysColor(COLOR_BTNFACE),
          GetSysColor(COLOR_BTNSHADOW),
          GetSysColor(COLOR_HOTLIGHT)};
}

TPalette DarkPalette() {
  return {true,
          RGB(32, 32, 32),
          RGB(43, 43, 43),
          RGB(230, 230, 230),
          RGB(130, 130, 130),
          RGB(58, 58, 58),
          RGB(96, 96, 96),
          RGB(120, 180, 255)};
}

TPalette &Current() {
  // Anything that reads a colour before ChooseTheme gets the light or high-contrast set, never the
  // dark one.
  static TPalette palette = HighContrast() ? HighContrastPalette() : LightPalette();
  return palette;
}

template <class F> F SystemFunction(const wchar_t *library, const char *name) {
  // Null when the DLL or the export is missing; the search stays in the system folder.
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

bool SystemAppsAreDark() {
  DWORD light = 1;
  DWORD size = sizeof light;
  // A missing key or value leaves the result false, so only an explicit 0 means dark.
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) == ERROR_SUCCESS &&
         light == 0;
}

bool HighContrast() {
  HIGHCONTRASTW contrast{sizeof contrast, 0, nullptr};
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

void ChooseTheme(bool dark) {
  // High contrast is checked again here and wins over a request for dark.
  Current() = HighContrast() ? HighContrastPalette() : dark ? DarkPalette() : LightPalette();
}

const TPalette &Palette() { return Current(); }

HBRUSH PaletteBrush(COLORREF colour) {
  static std::vector<std::pair<COLORREF, HBRUSH>> brushes;
  // Each distinct colour gets one brush, made on its first request and returned again after that.
  for (const auto &[made, brush] : brushes)
    if (made == colour)
      return brush;
  HBRUSH brush = CreateSolidBrush(colour);
  brushes.emplace_back(colour, brush);
  return brush;
}

void ApplyThemeToFrame(HWND window) {
  if (!Palette().Dark)
    return;
  // DWMWA_USE_IMMERSIVE_DARK_MODE: 20 from Windows 10 20H1 on, 19 before.
  using TSetAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
  if (const auto set = SystemFunction<TSetAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute")) {
    const BOOL on = TRUE;
    if (FAILED(set(window, 20, &on, sizeof on)))
      set(window, 19, &on, sizeof on);
  }
}

void ApplyThemeToControl(HWND control) {
  if (!Palette().Dark)
    return;
  using TSetWindowTheme = HRESULT(WINAPI *)(HWND, LPCWSTR, LPCWSTR);
  if (const auto set = SystemFunction<TSetWindowTheme>(L"uxtheme.dll", "SetWindowTheme"))
    set(control, L"DarkMode_Explorer", nullptr);
}

void ApplyThemeToToggle(HWND button) {
  if (!Palette().Dark)
    return;
  using TSetWindowTheme = HRESULT(WINAPI *)(HWND, LPCWSTR, LPCWSTR);
  if (const auto set = SystemFunction<TSetWindowTheme>(L"uxtheme.dll", "SetWindowTheme"))
    set(button, L"", L"");
}

} // namespace eapack
