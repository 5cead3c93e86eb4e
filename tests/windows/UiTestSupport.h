#pragma once
// What the user-interface tests share: one visible main window per test process and a pump.
#include "platform/Win.h"
#include "ui/Window.h"

namespace eapack::test {

inline constexpr int kWizardClientWidth = 513;
inline constexpr int kWizardClientHeight = 368;

// Made once and never destroyed: under Wine without a window manager, hiding or destroying a shown
// top-level window waits two seconds for its withdrawal.
inline TMainWindow &SharedMainWindow() {
  static TMainWindow *window = [] {
    auto *created = new TMainWindow(L"EapackUiTestWindow", kWizardClientWidth, kWizardClientHeight);
    created->SetText(L"User interface test");
    created->Show();
    return created;
  }();
  return *window;
}

// Serves everything pending, input included.
inline void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A pixel on the screen as the window shows it.
inline COLORREF PixelOf(const TWindow &window, int x, int y) {
  HDC dc = GetDC(window.Raw());
  const COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(window.Raw(), dc);
  return pixel;
}

} // namespace eapack::test
