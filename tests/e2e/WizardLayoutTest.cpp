// The wizard window as it stands on the screen: the place and size of every control, read back from
// the running installer, against the layout table the form is built from.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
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

} // namespace
} // namespace eapack::e2e
