#pragma once
// The wizard's page flow without a window: the page list of the mode, the page on show, the states of
// the three buttons and the actions that showing a page asks of the form. The form forwards its
// button clicks here and applies what comes back; it keeps no navigation state of its own.
//
// Binding, per returned TWizardStep (the order matters):
//   if ShowTerminalRunning: error box with text 102 (nothing else has changed);
//   set Prev/Next/Cancel enabled and Cancel's caption (GetText(CancelCaptionId)) from View (after
//   every step: cheap, and the buttons never drift from the model);
//   if Moved:
//     if ScanTerminals: ScanTerminals();  if FillReadySummary: FillReadySummary();
//     bring View.StartSubPanel to the front of the start panel, then View.Page to the front;
//     if Repaint: repaint the window at once;
//     if Run: RunInstall()/RunUninstall(), then RunEnded() (or RunFailed() when it threw) and
//     apply that step in turn.
// The flow itself remembers whether the terminals were scanned, whether the run happened and
// whether the licence was accepted, so the form needs no flags of its own for them.
#include <cstdint>
#include <functional>
#include <vector>

#include "texts/DefStrings.h"

namespace eapack {

class TPvInstall;

// The page panels of the form. PanelStart is the welcome page and again the finish page.
enum class TWizardPage {
  PanelStart,
  PanelInfo,
  PanelLicense,
  PanelFolder,
  PanelReady,
  PanelProgress,
  PanelNews
};

// The sub-panel of the start panel that is in front: welcome contents or finish contents.
enum class TStartSubPanel { Install, Finish };

// What pressing the Cancel button does.
enum class TCancelMode { Cancel, Finish };

// Everything the form shows that the flow decides.
struct TWizardView {
  TWizardPage Page = TWizardPage::PanelStart;
  TStartSubPanel StartSubPanel = TStartSubPanel::Install;
  bool PrevEnabled = false;
  bool NextEnabled = true; // as designed, so that the first Next at start-up goes through
  bool CancelEnabled = true;
  TCancelMode CancelMode = TCancelMode::Cancel;
  std::int32_t CancelCaptionId = txtCancel; // txtFinish in finish mode

  bool operator==(const TWizardView &) const = default;
};

// The outcome of one action: the view to show and what the form has to do for it.
struct TWizardStep {
  TWizardView View;
  bool Moved = false;               // another page (or the same one again) was shown
  bool ShowTerminalRunning = false; // Next refused on the welcome page: show text 102
  bool ScanTerminals = false;       // the folder page's first showing: fill the terminal list
  bool FillReadySummary = false;    // the ready page: rebuild the summary (on every showing)
  bool Repaint = false;             // the progress page: repaint at once, before the run
  bool Run = false;                 // the progress page's first showing: run the (un)installation
};

// The outcome of the Cancel / Finish button.
struct TWizardClose {
  bool Close = false;         // close the window (false when the button is disabled)
  bool FinishActions = false; // first perform the finish actions (run the terminal, self-removal)
};

class TWizardFlow {
public:
  // The install pages: welcome, information (only with an information text), licence, terminal
  // folders, ready, progress, what's new (only with a news text), finish.
  static TWizardFlow Install(bool hasInfoText, bool hasNewsText);
  // The same, the optional pages decided by the package's InfoText and NewsText.
  static TWizardFlow Install(const TPvInstall &installer);
  // The uninstall pages: welcome, progress, finish.
  static TWizardFlow Uninstall();

  // Shows the first page (the Next action from index -1; no terminal check is made).
  TWizardStep Start();
  // The Next button. On the welcome page `terminalRunning` is asked (and only there; an empty one
  // counts as "none running"); when it says true the page stays and the form shows text 102.
  // Refused (nothing moves) while Next is disabled or the run is going on.
  TWizardStep Next(const std::function<bool()> &terminalRunning);
  // The Prev button; nothing is checked. Refused while Prev is disabled.
  TWizardStep Prev();
  // A click of either licence radio button; `accepted` tells whether RadioAccept is now selected.
  // Next follows it while the licence page is on show.
  TWizardStep LicenseClicked(bool accepted);
  // The run asked for by a step with Run has returned normally: Next becomes enabled.
  TWizardStep RunEnded();
  // The run has thrown (the form shows the error): the progress page keeps all three buttons
  // disabled, and the run is not tried again.
  TWizardStep RunFailed();
  // The Cancel / Finish button. The close box is not routed here: it closes without finish actions.
  TWizardClose Cancel() const;

  const TWizardView &View() const { return View_; }
  const std::vector<TWizardPage> &Pages() const { return Pages_; }
  std::int32_t PageIndex() const { return PageIndex_; }
  bool UninstallMode() const { return UninstallMode_; }
  bool RunDone() const { return RunDone_; }
  bool Running() const { return Running_; }
  bool LicenseAccepted() const { return LicenseAccepted_; }
  bool TerminalsScanned() const { return TerminalsScanned_; }

private:
  TWizardFlow(bool uninstallMode, std::vector<TWizardPage> pages);

  TWizardStep Unchanged() const;
  // Shows Pages_[PageIndex_] and performs its steps.
  TWizardStep ShowPage();
  std::int32_t LastIndex() const { return static_cast<std::int32_t>(Pages_.size()) - 1; }

  bool UninstallMode_;
  std::vector<TWizardPage> Pages_;
  std::int32_t PageIndex_ = -1;
  TWizardView View_;
  bool RunDone_ = false;
  bool Running_ = false; // between a step with Run and RunEnded/RunFailed
  bool RunFailed_ = false;
  bool LicenseAccepted_ = false; // RadioNotAccept is selected at start
  bool TerminalsScanned_ = false;
};

} // namespace eapack
