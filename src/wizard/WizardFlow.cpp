/*
 * Implements the wizard's page state machine. Install and Uninstall build the page list; each
 * action checks its preconditions, moves PageIndex_ and returns the resulting view through
 * ShowPage or Unchanged. View_ carries the button states from one step to the next, so ShowPage
 * only overrides what the new page needs. Running_, RunDone_ and RunFailed_ make the run start at
 * most once and lock navigation while it is going on.
 */
#include "wizard/WizardFlow.h"

#include <utility>

#include "package/PvClasses.h"

namespace eapack {

TWizardFlow::TWizardFlow(bool uninstallMode, std::vector<TWizardPage> pages)
    : UninstallMode_(uninstallMode), Pages_(std::move(pages)) {}

TWizardFlow TWizardFlow::Install(bool hasInfoText, bool hasNewsText) {
  std::vector<TWizardPage> pages{TWizardPage::PanelStart};
  if (hasInfoText)
    pages.push_back(TWizardPage::PanelInfo);
  pages.insert(pages.end(), {TWizardPage::PanelLicense, TWizardPage::PanelFolder, TWizardPage::PanelReady,
                             TWizardPage::PanelProgress});
  if (hasNewsText)
    pages.push_back(TWizardPage::PanelNews);
  // PanelStart comes again as the last page, where ShowPage switches it to the finish sub-panel;
  // with both texts the list has 8 pages and LastIndex is 7.
  pages.push_back(TWizardPage::PanelStart);
  return TWizardFlow(false, std::move(pages));
}

TWizardFlow TWizardFlow::Install(const TPvInstall &installer) {
  return Install(!installer.InfoText.empty(), !installer.NewsText.empty());
}

TWizardFlow TWizardFlow::Uninstall() {
  return TWizardFlow(true, {TWizardPage::PanelStart, TWizardPage::PanelProgress, TWizardPage::PanelStart});
}

TWizardStep TWizardFlow::Unchanged() const {
  TWizardStep step;
  step.View = View_;
  return step;
}

TWizardStep TWizardFlow::Start() {
  // A second Start is ignored, so the first page's steps are never repeated.
  if (PageIndex_ != -1)
    return Unchanged();
  PageIndex_ = 0;
  return ShowPage();
}

TWizardStep TWizardFlow::Next(const std::function<bool()> &terminalRunning) {
  // The index test also refuses Next on the finish page, which has no page after it.
  if (!View_.NextEnabled || Running_ || PageIndex_ >= LastIndex())
    return Unchanged();
  // Leaving the welcome page needs every terminal closed: the run writes into its files.
  if (PageIndex_ == 0 && terminalRunning && terminalRunning()) {
    TWizardStep step = Unchanged();
    step.ShowTerminalRunning = true;
    return step;
  }
  ++PageIndex_;
  return ShowPage();
}

TWizardStep TWizardFlow::Prev() {
  if (!View_.PrevEnabled || Running_ || PageIndex_ <= 0)
    return Unchanged();
  --PageIndex_;
  return ShowPage();
}

TWizardStep TWizardFlow::LicenseClicked(bool accepted) {
  LicenseAccepted_ = accepted;
  // LicenseAccepted_ is stored even when the licence page is not on show, so ShowPage can enable
  // or disable Next correctly on a later visit to that page.
  if (PageIndex_ >= 0 && Pages_[PageIndex_] == TWizardPage::PanelLicense)
    View_.NextEnabled = accepted;
  return Unchanged();
}

TWizardStep TWizardFlow::RunEnded() {
  if (!Running_)
    return Unchanged();
  Running_ = false;
  RunDone_ = true;
  View_.NextEnabled = true;
  return Unchanged();
}

TWizardStep TWizardFlow::RunFailed() {
  if (Running_) {
    Running_ = false;
    // RunFailed_ stays set, so the progress page never asks for the run again; Next stays disabled
    // there because RunDone_ is false.
    RunFailed_ = true;
  }
  return Unchanged();
}

TWizardClose TWizardFlow::Cancel() const {
  // While the run is going on, Cancel does nothing even when its button is enabled.
  if (!View_.CancelEnabled || Running_)
    return {};
  return {true, View_.CancelMode == TCancelMode::Finish};
}

TWizardStep TWizardFlow::ShowPage() {
  const TWizardPage page = Pages_[PageIndex_];
  TWizardStep step;
  step.Moved = true;

  View_.PrevEnabled = PageIndex_ > 0;
  View_.NextEnabled = PageIndex_ < LastIndex();
  // Cancel's caption and mode change only on the first and the last page, so a page between keeps
  // whatever the page before left (the what's-new page after the finish page stays Finish).
  if (PageIndex_ == 0) {
    View_.StartSubPanel = TStartSubPanel::Install;
    View_.CancelCaptionId = txtCancel;
    View_.CancelMode = TCancelMode::Cancel;
  } else if (PageIndex_ == LastIndex()) {
    View_.StartSubPanel = TStartSubPanel::Finish;
    // Prev stays enabled on the finish page; stepping back reaches the what's-new or progress
    // page, which keep the Finish mode set here.
    View_.PrevEnabled = true;
    View_.NextEnabled = false;
    View_.CancelCaptionId = txtFinish;
    View_.CancelMode = TCancelMode::Finish;
    View_.CancelEnabled = true;
  }
  // The terminal scan is asked for only on the folder page's first showing; later visits keep the
  // list already filled.
  if (page == TWizardPage::PanelFolder && !TerminalsScanned_) {
    step.ScanTerminals = true;
    TerminalsScanned_ = true;
  }
  if (page == TWizardPage::PanelReady)
    step.FillReadySummary = true;
  if (page == TWizardPage::PanelLicense && !LicenseAccepted_)
    View_.NextEnabled = false;
  View_.Page = page;
  if (page == TWizardPage::PanelProgress) {
    step.Repaint = true;
    // A return to the progress page after the run leaves Next enabled and does not start the run
    // again; after a failed run, all three buttons stay disabled.
    View_.NextEnabled = RunDone_;
    View_.PrevEnabled = false;
    View_.CancelEnabled = false;
    if (!RunDone_ && !RunFailed_) {
      step.Run = true;
      Running_ = true;
    }
  }
  step.View = View_;
  return step;
}

} // namespace eapack
