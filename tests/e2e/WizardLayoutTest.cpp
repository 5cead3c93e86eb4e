// The wizard window as it stands on the screen: the place and size of every control, read back from
// the running installer, against the layout table the form is built from.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "wizard/WizardIds.h"
#include "wizard/WizardLayout.h"

namespace eapack::e2e {

namespace {

TEST(WizardLayout, EveryComponentSitsWhereTheFormPutsIt) {
  RemoveLeftovers();
  TWizardDriver wizard(SampleInstaller());
  EXPECT_EQ(wizard.ClientRect(), (TRect{0, 0, kWizardClientWidth, kWizardClientHeight}));

  // Hidden pages keep their places, so the whole form is read from the first page.
  for (const TLayoutPlace &place : kWizardLayout) {
    SCOPED_TRACE("control " + std::to_string(place.Id));
    EXPECT_EQ(wizard.ParentId(place.Id), place.ParentId);
    const TRect actual = wizard.Bounds(place.Id);
    const TRect expected{place.Left, place.Top, (place.Fit & kFitWidth) ? actual.Width : place.Width,
                         (place.Fit & kFitHeight) ? actual.Height : place.Height};
    EXPECT_EQ(actual, expected);
  }

  // A single fixed border with only the close box, centred on the screen.
  const auto style = static_cast<DWORD>(GetWindowLongW(wizard.Window(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
  RECT window{};
  GetWindowRect(wizard.Window(), &window);
  EXPECT_NEAR(window.left + window.right, GetSystemMetrics(SM_CXSCREEN), 1);
  EXPECT_NEAR(window.top + window.bottom, GetSystemMetrics(SM_CYSCREEN), 1);

  // Enter presses Next; Tab goes Next, Cancel, Prev.
  EXPECT_EQ(GetWindowLongW(wizard.Control(kIdNextButton), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  std::vector<int> tabOrder;
  for (HWND child = GetWindow(wizard.Control(kIdButtonBar), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT))
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
      tabOrder.push_back(GetDlgCtrlID(child));
  EXPECT_EQ(tabOrder, (std::vector<int>{kIdNextButton, kIdCancelButton, kIdPrevButton}));
}

// The screen's scale for the programs started while it lives: Wine takes it from the user's
// LogPixels when a program starts.
class TScreenScale {
public:
  explicit TScreenScale(DWORD dpi) {
    const DWORD size = sizeof Old_;
    Had_ = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD, nullptr,
                        &Old_, const_cast<DWORD *>(&size)) == ERROR_SUCCESS;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
  }
  ~TScreenScale() {
    if (Had_)
      RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &Old_,
                      sizeof Old_);
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
  }
  TScreenScale(const TScreenScale &) = delete;
  TScreenScale &operator=(const TScreenScale &) = delete;

private:
  DWORD Old_ = 96;
  bool Had_ = false;
};

int ScaledBy(int value, int dpi) { return MulDiv(value, dpi, 96); }

// Windows' apps in the dark theme for the programs started while it lives.
class TDarkApps {
public:
  TDarkApps() {
    const DWORD dark = 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &dark, sizeof dark);
  }
  ~TDarkApps() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme"); }
  TDarkApps(const TDarkApps &) = delete;
  TDarkApps &operator=(const TDarkApps &) = delete;

private:
  static constexpr const wchar_t *kPersonalize =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
};

// The colour on the screen at a point of the window's client area.
COLORREF ColourAt(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, point.x, point.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

int Brightness(COLORREF colour) { return (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3; }

void ExpectScaledLayout(const TWizardDriver &wizard, int dpi) {
  EXPECT_EQ(wizard.ClientRect(),
            (TRect{0, 0, ScaledBy(kWizardClientWidth, dpi), ScaledBy(kWizardClientHeight, dpi)}));
  for (const TLayoutPlace &place : kWizardLayout) {
    SCOPED_TRACE("control " + std::to_string(place.Id));
    const TRect actual = wizard.Bounds(place.Id);
    const TRect expected{ScaledBy(place.Left, dpi), ScaledBy(place.Top, dpi),
                         (place.Fit & kFitWidth) ? actual.Width : ScaledBy(place.Width, dpi),
                         (place.Fit & kFitHeight) ? actual.Height : ScaledBy(place.Height, dpi)};
    EXPECT_EQ(actual, expected);
  }
}

// No text of a label, button, check box or radio button is cut: measured with the font the wizard
// makes for it at the scale (the same face and height, made here), a label that wraps needs no more
// than its height, any other control's text no more than its width.
void ExpectNothingCut(const TWizardDriver &wizard, int dpi) {
  const auto font = [dpi](const wchar_t *face, int height, bool bold) {
    return CreateFontW(-ScaledBy(height, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face);
  };
  HFONT body = font(L"MS Sans Serif", 11, false), heading = font(L"Arial", 21, false),
        title = font(L"Arial", 16, true);
  HDC dc = CreateCompatibleDC(nullptr);
  const int box = ScaledBy(13 + 6, dpi); // a tick box or radio circle and the gap after it
  for (const TLayoutPlace &place : kWizardLayout) {
    HWND control = wizard.Control(place.Id);
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    const std::wstring text = TWizardDriver::Text(control);
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    const bool label = lstrcmpiW(className, L"Static") == 0, button = lstrcmpiW(className, L"Button") == 0;
    if (text.empty() || !(label || button))
      continue;
    const bool isHeading = place.Id == kIdWelcomeHeading || place.Id == kIdFinishHeading;
    const bool isTitle = place.Id % 100 == 1 && place.Id >= kIdInfoTitle;
    SelectObject(dc, isHeading ? heading : isTitle ? title : body);
    const TRect bounds = wizard.Bounds(place.Id);
    RECT need{0, 0, bounds.Width, 0};
    const bool wraps = label && (style & SS_TYPEMASK) == SS_LEFT;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
    const DWORD kind = style & BS_TYPEMASK;
    const int extra = button && (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON) ? box : 0;
    if (wraps)
      EXPECT_LE(need.bottom, bounds.Height)
          << "control " << place.Id << " at " << dpi << " DPI: " << WideToUtf8(text);
    else
      EXPECT_LE(need.right + extra, bounds.Width)
          << "control " << place.Id << " at " << dpi << " DPI: " << WideToUtf8(text);
  }
  DeleteDC(dc);
  for (HFONT f : {body, heading, title})
    DeleteObject(f);
}

TEST(WizardLayout, DarkWhenWindowsAppsAreDarkOnEveryPageAtEveryScale) {
  RemoveLeftovers();
  const TDarkApps dark;
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    const TTerminalFolder terminal("Dark");
    const TScreenScale scale(static_cast<DWORD>(dpi));
    TWizardDriver wizard(SampleInstaller());
    ExpectNothingCut(wizard, dpi);
    InstallPageByPage(wizard, "dark-" + std::to_string(dpi) + "-", [&](int shown) {
      // The welcome panel's empty corner, and the page's below a header (once painted).
      if (shown == kIdWelcomeHeading) {
        EXPECT_LT(Brightness(ColourAt(wizard.Window(), ScaledBy(500, dpi), ScaledBy(310, dpi))), 64);
      }
      if (shown == kIdInfoText) {
        EXPECT_LT(Brightness(ColourAt(wizard.Window(), ScaledBy(4, dpi), ScaledBy(300, dpi))), 64);
      }
    });
    RemoveLeftovers();
  }
}

TEST(WizardLayout, AtEveryScaleEachControlIsTheTablesRectangleScaled) {
  RemoveLeftovers();
  for (const int dpi : {120, 144, 192}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    const TScreenScale scale(static_cast<DWORD>(dpi));
    TWizardDriver wizard(SampleInstaller());
    ExpectScaledLayout(wizard, dpi);
    ExpectNothingCut(wizard, dpi);
    if (dpi != 192) {
      wizard.Screenshot(ShotPath("scale-" + std::to_string(dpi) + "-1-welcome"));
      continue;
    }
    // Every page at 200 %, through to the end of an installation.
    const TTerminalFolder terminal("Scaled");
    InstallPageByPage(wizard, "scale-192-");
    RemoveLeftovers();
  }
  // Moved to a screen of another scale, the window lays itself out anew.
  TWizardDriver wizard(SampleInstaller());
  ExpectScaledLayout(wizard, 96);
  ExpectNothingCut(wizard, 96);
  SendMessageW(wizard.Window(), WM_DPICHANGED, MAKEWPARAM(192, 192), 0);
  wizard.Sync();
  ExpectScaledLayout(wizard, 192);
  ExpectNothingCut(wizard, 192);
  wizard.Screenshot(ShotPath("scale-changed-to-192-welcome"));
}

} // namespace
} // namespace eapack::e2e
