#pragma once
// Where every control of the wizard's window sits: one table that the form builds its pages from
// and that the end-to-end test reads back from the running installer.
#include <cstdint>
#include <string>

#include "core/Exceptions.h"

#include "wizard/WizardIds.h"

namespace eapack {

inline constexpr int kWizardClientWidth = 513;
inline constexpr int kWizardClientHeight = 368;
inline constexpr int kWizardPageHeight = 320; // the pages; the button bar is below them
// The strip of the welcome and finish pages that shows the vendor's banner, whole and as large as
// it fits.
inline constexpr int kBannerStripWidth = 160;

// What of a control's size the control decides itself (a height that follows the text or the items).
enum TLayoutFit : std::uint8_t { kFitFixed = 0, kFitWidth = 1, kFitHeight = 2, kFitBoth = 3 };

// One control: its id, its parent's (0: the main window), its place in the parent's client area.
struct TLayoutPlace {
  int Id;
  int ParentId;
  int Left, Top, Width, Height;
  TLayoutFit Fit = kFitFixed;
};

// In the order of creation, which is also the order of Tab among siblings.
inline constexpr TLayoutPlace kWizardLayout[] = {
    // The button bar: Tab goes Next, Cancel, Prev.
    {kIdButtonBar, 0, 0, kWizardPageHeight, kWizardClientWidth, 48},
    {kIdButtonBarLine, kIdButtonBar, 0, 0, kWizardClientWidth, 2},
    {kIdNextButton, kIdButtonBar, 335, 13, 75, 25},
    {kIdCancelButton, kIdButtonBar, 423, 13, 75, 25},
    {kIdPrevButton, kIdButtonBar, 255, 13, 75, 25},

    // The start page: the banner strip on the left, the welcome or the finish contents beside it.
    {kIdStartPage, 0, 0, 0, kWizardClientWidth, kWizardPageHeight},
    {kIdBanner, kIdStartPage, 0, 0, kBannerStripWidth, kWizardPageHeight},
    {kIdWelcomePanel, kIdStartPage, 161, 8, 343, 305},
    {kIdFinishPanel, kIdStartPage, 161, 8, 343, 305},
    {kIdWelcomeHeading, kIdWelcomePanel, 16, 24, 321, 73},
    {kIdWelcomeBody, kIdWelcomePanel, 16, 104, 313, 169, kFitHeight}, // as high as its text
    // Two lines for the heading, as on the welcome page: "Installation complete – <product> is ready"
    // takes two in most languages.
    {kIdFinishHeading, kIdFinishPanel, 16, 24, 321, 55},
    {kIdFinishBody, kIdFinishPanel, 16, 84, 313, 65},
    {kIdRunTerminalCheck, kIdFinishPanel, 16, 152, 305, 17},
    {kIdRunTerminalChoice, kIdFinishPanel, 32, 184, 273, 120, kFitHeight}, // the height follows its items

// The other pages each fill the area above the button bar, with a white header strip of 68
// pixels at the top (66 white, the etched line below it 2) holding the title, the subtitle and a
// 48 x 48 picture.
// clang-format off
#define EAPACK_PAGE_HEADER(page, title, subtitle)                                                \
    {page, 0, 0, 0, kWizardClientWidth, kWizardPageHeight},                                      \
    {HeaderId(page), page, 0, 0, kWizardClientWidth, 66},                                        \
    {title, HeaderId(page), 24, 18, 409, 19}, {subtitle, HeaderId(page), 24, 38, 417, 13},       \
    {HeaderPictureId(page), HeaderId(page), 456, 9, 48, 48},                                     \
    {HeaderLineId(page), page, 0, 66, kWizardClientWidth, 2}

    EAPACK_PAGE_HEADER(kIdInfoPage, kIdInfoTitle, kIdInfoSubtitle),
    {kIdInfoIntro, kIdInfoPage, 40, 80, 433, 13, kFitBoth}, {kIdInfoText, kIdInfoPage, 40, 100, 433, 202},

    EAPACK_PAGE_HEADER(kIdLicensePage, kIdLicenseTitle, kIdLicenseSubtitle),
    {kIdLicenseIntro, kIdLicensePage, 40, 80, 433, 28}, {kIdLicenseText, kIdLicensePage, 40, 116, 433, 149},
    {kIdAcceptRadio, kIdLicensePage, 40, 274, 273, 17}, {kIdDeclineRadio, kIdLicensePage, 40, 292, 273, 17},

    EAPACK_PAGE_HEADER(kIdFolderPage, kIdFolderTitle, kIdFolderSubtitle),
    {kIdFolderIntro, kIdFolderPage, 40, 80, 433, 41}, {kIdTerminalList, kIdFolderPage, 40, 128, 433, 145},
    {kIdAddTerminalButton, kIdFolderPage, 40, 280, 177, 28},

    EAPACK_PAGE_HEADER(kIdReadyPage, kIdReadyTitle, kIdReadySubtitle),
    {kIdReadyIntro, kIdReadyPage, 40, 80, 433, 33}, {kIdReadySummary, kIdReadyPage, 40, 116, 433, 187},

    EAPACK_PAGE_HEADER(kIdProgressPage, kIdProgressTitle, kIdProgressSubtitle),
    {kIdProgressStatus, kIdProgressPage, 40, 80, 433, 17}, {kIdProgressBar, kIdProgressPage, 40, 104, 433, 17},
    {kIdProgressLog, kIdProgressPage, 40, 136, 433, 167},

    EAPACK_PAGE_HEADER(kIdNewsPage, kIdNewsTitle, kIdNewsSubtitle),
    {kIdNewsIntro, kIdNewsPage, 40, 80, 433, 13, kFitBoth}, {kIdNewsText, kIdNewsPage, 40, 100, 433, 202},
#undef EAPACK_PAGE_HEADER
    // clang-format on
};

// The table's row of a control. An id the table lacks is a fault of the program: it raises (and
// does not compile where the row is looked up at compile time).
constexpr const TLayoutPlace &LayoutOf(int id) {
  for (const TLayoutPlace &place : kWizardLayout)
    if (place.Id == id)
      return place;
  throw Exception("The wizard's layout has no control " + std::to_string(id));
}

} // namespace eapack
