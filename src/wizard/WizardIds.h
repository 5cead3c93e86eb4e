#pragma once
// Window class and control ids of the wizard's window. The end-to-end driver finds the controls by
// these ids, which are unique in the whole window, so a search through all descendants finds each.

namespace eapack {

inline const wchar_t *const kWizardWindowClass = L"EapackWizardForm";

enum TWizardControlId : int {
  // The button bar along the bottom
  kIdButtonBar = 100,
  kIdPrevButton = 101,
  kIdNextButton = 102,
  kIdCancelButton = 103,
  kIdButtonBarLine = 110,

  // The start page: the banner strip, the welcome and the finish contents
  kIdStartPage = 200,
  kIdBanner = 201,
  kIdWelcomePanel = 202,
  kIdWelcomeHeading = 203,
  kIdWelcomeBody = 204,
  kIdFinishPanel = 205,
  kIdFinishHeading = 206,
  kIdFinishBody = 207,
  kIdRunTerminalCheck = 208,
  kIdRunTerminalChoice = 209,

  // Information page
  kIdInfoPage = 300,
  kIdInfoTitle = 301,
  kIdInfoSubtitle = 302,
  kIdInfoIntro = 303,
  kIdInfoText = 304,

  // Licence page
  kIdLicensePage = 400,
  kIdLicenseTitle = 401,
  kIdLicenseSubtitle = 402,
  kIdLicenseIntro = 403,
  kIdLicenseText = 404,
  kIdAcceptRadio = 405,
  kIdDeclineRadio = 406,

  // Terminal folders page
  kIdFolderPage = 500,
  kIdFolderTitle = 501,
  kIdFolderSubtitle = 502,
  kIdFolderIntro = 503,
  kIdTerminalList = 504,
  kIdAddTerminalButton = 505,

  // Ready page
  kIdReadyPage = 600,
  kIdReadyTitle = 601,
  kIdReadySubtitle = 602,
  kIdReadyIntro = 603,
  kIdReadySummary = 604,

  // Progress page
  kIdProgressPage = 700,
  kIdProgressTitle = 701,
  kIdProgressSubtitle = 702,
  kIdProgressStatus = 703,
  kIdProgressBar = 704,
  kIdProgressLog = 705,

  // What's new page
  kIdNewsPage = 800,
  kIdNewsTitle = 801,
  kIdNewsSubtitle = 802,
  kIdNewsIntro = 803,
  kIdNewsText = 804,
};

// The header strip of each page but the start page, its picture and the line below it.
constexpr int HeaderId(int page) { return page + 89; }
constexpr int HeaderPictureId(int page) { return page + 90; }
constexpr int HeaderLineId(int page) { return page + 91; }

} // namespace eapack
