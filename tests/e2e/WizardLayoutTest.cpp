// The wizard window as it stands on the screen: the place and size of every component, read back
// from the running installer, against the layout of the form.
#include <gtest/gtest.h>

#include <vector>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "platform/Win.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {

namespace {

constexpr int kAny = -1; // a size the layout leaves to the control (an automatic height, a label's width)

struct TPlace {
  int Id;
  int ParentId; // 0: the main window
  TRect Rect;
};

// The pages other than the start panel: each fills the area above the button bar, with a white strip
// of 68 pixels at its top (66 white, the etched line on its bottom edge 2) holding the title, the
// subtitle and the 48 x 48 picture.
std::vector<TPlace> PageWithHeader(int page, int title, int subtitle) {
  const int header = page + kIdHeaderPanelOffset;
  return {
      {page, 0, {0, 0, 513, 320}},
      {header, page, {0, 0, 513, 66}},
      {page + kIdHeaderLineOffset, page, {0, 66, 513, 2}},
      {title, header, {24, 18, 409, 19}},
      {subtitle, header, {24, 38, 417, 13}},
      {page + kIdHeaderPictureOffset, header, {456, 9, 48, 48}},
  };
}

std::vector<TPlace> Layout() {
  std::vector<TPlace> places = {
      {kIdPanel1, 0, {0, 320, 513, 48}},
      {kIdBtnPrev, kIdPanel1, {255, 13, 75, 25}},
      {kIdBtnNext, kIdPanel1, {335, 13, 75, 25}},
      {kIdBtnCancel, kIdPanel1, {423, 13, 75, 25}},
      {kIdPanelStart, 0, {0, 0, 513, 320}},
      {kIdImgBanner, kIdPanelStart, {0, 0, 160, 320}},
      {kIdPanelInstall, kIdPanelStart, {161, 8, 343, 305}},
      {kIdPanelFinish, kIdPanelStart, {161, 8, 343, 305}},
      {kIdLabelStart1, kIdPanelInstall, {16, 24, 321, 73}},
      {kIdLabelStart2, kIdPanelInstall, {16, 104, 313, kAny}}, // as high as its text
      {kIdLabelFinish1, kIdPanelFinish, {16, 24, 321, 33}},
      {kIdLabelFinish2, kIdPanelFinish, {16, 64, 313, 65}},
      {kIdCheckRun, kIdPanelFinish, {16, 136, 305, 17}},
      {kIdComboRun, kIdPanelFinish, {32, 168, 273, kAny}}, // the height follows its items
      {kIdLabel6, kIdPanelInfo, {40, 80, kAny, kAny}},
      {kIdRichInfo, kIdPanelInfo, {40, 100, 433, 202}},
      {kIdLabel5, kIdPanelLicense, {40, 80, 433, 28}},
      {kIdRichLicense, kIdPanelLicense, {40, 116, 433, 149}},
      {kIdRadioAccept, kIdPanelLicense, {40, 274, 273, 17}},
      {kIdRadioNotAccept, kIdPanelLicense, {40, 292, 273, 17}},
      {kIdLabel9, kIdPanelFolder, {40, 80, 433, 41}},
      {kIdListMetaTrader, kIdPanelFolder, {40, 128, 433, 145}},
      {kIdBtnAddMetaTrader, kIdPanelFolder, {40, 280, 177, 28}},
      {kIdLabel12, kIdPanelReady, {40, 80, 433, 33}},
      {kIdMemoReady, kIdPanelReady, {40, 116, 433, 187}},
      {kIdLabelProgress3, kIdPanelProgress, {40, 80, 433, 17}},
      {kIdProgressBar1, kIdPanelProgress, {40, 104, 433, 17}},
      {kIdMemoProgress, kIdPanelProgress, {40, 136, 433, 167}},
      {kIdLabel1, kIdPanelNews, {40, 80, kAny, kAny}},
      {kIdRichNews, kIdPanelNews, {40, 100, 433, 202}},
  };
  for (const auto &page : {PageWithHeader(kIdPanelInfo, kIdLabel7, kIdLabel8),
                           PageWithHeader(kIdPanelLicense, kIdLabel3, kIdLabel4),
                           PageWithHeader(kIdPanelFolder, kIdLabel10, kIdLabel11),
                           PageWithHeader(kIdPanelReady, kIdLabel13, kIdLabel14),
                           PageWithHeader(kIdPanelProgress, kIdLabelProgress1, kIdLabelProgress2),
                           PageWithHeader(kIdPanelNews, kIdLabel2, kIdLabel22)})
    places.insert(places.end(), page.begin(), page.end());
  return places;
}

TEST(WizardLayout, EveryComponentSitsWhereTheFormPutsIt) {
  RemoveLeftovers();
  TWizardDriver wizard(SampleInstaller());
  EXPECT_EQ(wizard.ClientRect(), (TRect{0, 0, 513, 368}));

  // Hidden pages keep their places, so the whole form is read from the first page.
  for (const TPlace &place : Layout()) {
    SCOPED_TRACE("control " + std::to_string(place.Id));
    EXPECT_EQ(wizard.ParentId(place.Id), place.ParentId);
    TRect expected = place.Rect;
    const TRect actual = wizard.Bounds(place.Id);
    if (expected.Width == kAny)
      expected.Width = actual.Width;
    if (expected.Height == kAny)
      expected.Height = actual.Height;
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
  EXPECT_EQ(GetWindowLongW(wizard.Control(kIdBtnNext), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  std::vector<int> tabOrder;
  for (HWND child = GetWindow(wizard.Control(kIdPanel1), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT))
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
      tabOrder.push_back(GetDlgCtrlID(child));
  EXPECT_EQ(tabOrder, (std::vector<int>{kIdBtnNext, kIdBtnCancel, kIdBtnPrev}));
}

} // namespace
} // namespace eapack::e2e
