#pragma once
// Window class and control ids of the wizard's window. The form gives each component its id; the
// end-to-end driver finds the components by these ids (ids are unique in the whole window, so a
// search through all descendants finds each one).

namespace eapack {

inline const wchar_t *const kWizardWindowClass = L"EapackWizardForm";

enum TWizardControlId : int {
  // Button bar
  kIdPanel1 = 100,
  kIdBtnPrev = 101,
  kIdBtnNext = 102,
  kIdBtnCancel = 103,

  // Start panel (welcome and finish)
  kIdPanelStart = 200,
  kIdImgBanner = 201,
  kIdPanelInstall = 202,
  kIdLabelStart1 = 203,
  kIdLabelStart2 = 204,
  kIdPanelFinish = 205,
  kIdLabelFinish1 = 206,
  kIdLabelFinish2 = 207,
  kIdCheckRun = 208,
  kIdComboRun = 209,

  // Information page
  kIdPanelInfo = 300,
  kIdLabel7 = 301,
  kIdLabel8 = 302,
  kIdLabel6 = 303,
  kIdRichInfo = 304,

  // Licence page
  kIdPanelLicense = 400,
  kIdLabel3 = 401,
  kIdLabel4 = 402,
  kIdLabel5 = 403,
  kIdRichLicense = 404,
  kIdRadioAccept = 405,
  kIdRadioNotAccept = 406,

  // Terminal folders page
  kIdPanelFolder = 500,
  kIdLabel10 = 501,
  kIdLabel11 = 502,
  kIdLabel9 = 503,
  kIdListMetaTrader = 504,
  kIdBtnAddMetaTrader = 505,

  // Ready page
  kIdPanelReady = 600,
  kIdLabel13 = 601,
  kIdLabel14 = 602,
  kIdLabel12 = 603,
  kIdMemoReady = 604,

  // Progress page
  kIdPanelProgress = 700,
  kIdLabelProgress1 = 701,
  kIdLabelProgress2 = 702,
  kIdLabelProgress3 = 703,
  kIdProgressBar1 = 704,
  kIdMemoProgress = 705,

  // What's new page
  kIdPanelNews = 800,
  kIdLabel2 = 801,
  kIdLabel22 = 802,
  kIdLabel1 = 803,
  kIdRichNews = 804,

  // The header strip of the pages other than the start panel: strip, picture and line, one per page
  // (page id + 89, + 90 and + 91).
  kIdHeaderPanelOffset = 89,
  kIdHeaderPictureOffset = 90,
  kIdHeaderLineOffset = 91,
};

} // namespace eapack
