/*
 * Tests drive a TWizardFlow through scripted clicks and check the page index, the view and the
 * side requests of each returned TWizardStep. Perform maps a TAction onto the matching flow
 * method, and Walk replays a table of TRow rows, checking each step against its row and against
 * flow.View(). Page lists come from Install, with flags for the information and news pages or a
 * TPvInstall whose texts set them, or from Uninstall. Start must come first. Next takes a callable
 * that reports a running terminal, and the tests show the flow asks it only when leaving the
 * welcome page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/PvClasses.h"
#include "texts/DefStrings.h"
#include "wizard/WizardFlow.h"

namespace eapack {
namespace {

using P = TWizardPage;

// Turns a page into its name so a failing EXPECT_EQ prints a readable page; a value outside the
// switch gives "?".
const char *PageName(TWizardPage page) {
  switch (page) {
  case P::PanelStart:
    return "PanelStart";
  case P::PanelInfo:
    return "PanelInfo";
  case P::PanelLicense:
    return "PanelLicense";
  case P::PanelFolder:
    return "PanelFolder";
  case P::PanelReady:
    return "PanelReady";
  case P::PanelProgress:
    return "PanelProgress";
  case P::PanelNews:
    return "PanelNews";
  }
  return "?";
}

// Callables for Next's terminal check: kNoTerminal lets the welcome page be left, kTerminal
// reports a running terminal.
const auto kNoTerminal = [] { return false; };
const auto kTerminal = [] { return true; };

// The form's side of a click, as a test script names it.
enum class TAction { Start, Next, Prev, Accept, Decline, RunEnded };

// Names the action for the SCOPED_TRACE line of a table row.
const char *ActionName(TAction action) {
  switch (action) {
  case TAction::Start:
    return "Start";
  case TAction::Next:
    return "Next";
  case TAction::Prev:
    return "Prev";
  case TAction::Accept:
    return "Accept";
  case TAction::Decline:
    return "Decline";
  case TAction::RunEnded:
    return "RunEnded";
  }
  return "?";
}

// Every Next here passes kNoTerminal, so a table never meets the terminal check; an action outside
// the switch returns a default step without touching the flow.
TWizardStep Perform(TWizardFlow &flow, TAction action) {
  switch (action) {
  case TAction::Start:
    return flow.Start();
  case TAction::Next:
    return flow.Next(kNoTerminal);
  case TAction::Prev:
    return flow.Prev();
  case TAction::Accept:
    return flow.LicenseClicked(true);
  case TAction::Decline:
    return flow.LicenseClicked(false);
  case TAction::RunEnded:
    return flow.RunEnded();
  }
  return {};
}

// One- and three-letter constants keep each TRow on one line: E and D for button states, C and F
// for Cancel's mode, Ins and Fin for the start sub-panel.
constexpr bool E = true;  // enabled
constexpr bool D = false; // disabled
constexpr TCancelMode C = TCancelMode::Cancel;
constexpr TCancelMode F = TCancelMode::Finish;
constexpr TStartSubPanel Ins = TStartSubPanel::Install;
constexpr TStartSubPanel Fin = TStartSubPanel::Finish;

// What a step asks of the form besides showing the view.
enum : unsigned {
  // Bits for TRow::Does, combined with |. kStays is read inverted because most steps move, so a
  // row with Does 0 expects Moved true and no page action.
  kStays = 1, // no page shown (Moved false)
  kScan = 2,
  kFill = 4,
  kRun = 8,
};

// One row: an action, then the page index, the page, Prev / Next / Cancel enabled, Cancel's mode and
// caption, the start sub-panel in front, and the page actions.
struct TRow {
  TAction Action;
  std::int32_t Index;
  TWizardPage Page;
  bool Prev, Next, Cancel;
  TCancelMode Mode;
  std::int32_t Caption;
  TStartSubPanel Sub;
  // Defaults to 0 so a row that moves and asks nothing can end at Sub.
  unsigned Does = 0;
};

// Each row is checked against the step and the flow alike: the index comes from PageIndex(), and
// step.View must equal View(), so a step never reports a view other than the flow's own state.
void Walk(TWizardFlow &flow, const std::vector<TRow> &rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRow &row = rows[i];
    // The trace names the row by its 1-based number, action and expected page, so a failure points
    // at its row.
    SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + ActionName(row.Action) + " -> " +
                 PageName(row.Page));
    const TWizardStep step = Perform(flow, row.Action);
    EXPECT_EQ(flow.PageIndex(), row.Index);
    EXPECT_EQ(step.View, flow.View());
    // Pages are compared as names so a mismatch prints readable text instead of enum values.
    EXPECT_EQ(PageName(step.View.Page), std::string(PageName(row.Page)));
    EXPECT_EQ(step.View.PrevEnabled, row.Prev);
    EXPECT_EQ(step.View.NextEnabled, row.Next);
    EXPECT_EQ(step.View.CancelEnabled, row.Cancel);
    EXPECT_EQ(step.View.CancelMode, row.Mode);
    EXPECT_EQ(step.View.CancelCaptionId, row.Caption);
    EXPECT_EQ(step.View.StartSubPanel, row.Sub);
    const bool moved = !(row.Does & kStays);
    EXPECT_EQ(step.Moved, moved);
    EXPECT_EQ(step.ScanTerminals, (row.Does & kScan) != 0);
    EXPECT_EQ(step.FillReadySummary, (row.Does & kFill) != 0);
    EXPECT_EQ(step.Run, (row.Does & kRun) != 0);
    // Repaint is expected only when the step moved onto the progress page: the Next that enters it
    // expects true, the RunEnded row there (kStays) expects false.
    EXPECT_EQ(step.Repaint, moved && row.Page == P::PanelProgress);
    // Never expected, since Perform always passes kNoTerminal.
    EXPECT_FALSE(step.ShowTerminalRunning);
  }
}

// The list is start, optional information, licence, folder, ready, progress, optional news, then
// start again as the finish page: 6 pages bare, 8 with both, 7 with one; with news only, index 5
// is the news page.
TEST(WizardFlow, InstallPageLists) {
  EXPECT_EQ(TWizardFlow::Install(false, false).Pages(),
            (std::vector<P>{P::PanelStart, P::PanelLicense, P::PanelFolder, P::PanelReady, P::PanelProgress,
                            P::PanelStart}));
  EXPECT_EQ(TWizardFlow::Install(true, true).Pages(),
            (std::vector<P>{P::PanelStart, P::PanelInfo, P::PanelLicense, P::PanelFolder, P::PanelReady,
                            P::PanelProgress, P::PanelNews, P::PanelStart}));
  EXPECT_EQ(TWizardFlow::Install(true, false).Pages().size(), 7u);
  EXPECT_EQ(TWizardFlow::Install(false, true).Pages()[5], P::PanelNews);

  // A default TPvInstall gives the bare 6-page list; setting InfoText and NewsText gives the same
  // list as Install(true, true).
  TPvInstall installer;
  EXPECT_EQ(TWizardFlow::Install(installer).Pages().size(), 6u);
  installer.InfoText = "Read me";
  installer.NewsText = "{\\rtf1 New}";
  EXPECT_EQ(TWizardFlow::Install(installer).Pages(), TWizardFlow::Install(true, true).Pages());
  EXPECT_FALSE(TWizardFlow::Install(installer).UninstallMode());
}

TEST(WizardFlow, UninstallPageList) {
  // Before Start the index is -1 and no run has been done; the uninstall list has no licence,
  // folder or ready page.
  const TWizardFlow flow = TWizardFlow::Uninstall();
  EXPECT_EQ(flow.Pages(), (std::vector<P>{P::PanelStart, P::PanelProgress, P::PanelStart}));
  EXPECT_TRUE(flow.UninstallMode());
  EXPECT_EQ(flow.PageIndex(), -1);
  EXPECT_FALSE(flow.RunDone());
}

// The button table, walking a full install list forward, back from the finish page to the progress
// page and forward again.
TEST(WizardFlow, ButtonTableOfAFullInstall) {
  // Text ids the rows expect as Cancel's caption.
  TWizardFlow flow = TWizardFlow::Install(true, true);
  const std::int32_t cap = txtCancel, fin = txtFinish;
  // Next is disabled on the licence page until Accept, which stays at index 2. Entering the folder
  // page asks for a scan, the ready page for the summary, the progress page for the run with all
  // buttons off. RunEnded enables only Next. From the finish page at index 7, Cancel keeps Finish
  // mode and caption and the Fin sub-panel even when going back.
  Walk(flow, {
                 {TAction::Start, 0, P::PanelStart, D, E, E, C, cap, Ins},
                 {TAction::Next, 1, P::PanelInfo, E, E, E, C, cap, Ins},
                 {TAction::Next, 2, P::PanelLicense, E, D, E, C, cap, Ins},
                 {TAction::Accept, 2, P::PanelLicense, E, E, E, C, cap, Ins, kStays},
                 {TAction::Next, 3, P::PanelFolder, E, E, E, C, cap, Ins, kScan},
                 {TAction::Next, 4, P::PanelReady, E, E, E, C, cap, Ins, kFill},
                 {TAction::Next, 5, P::PanelProgress, D, D, D, C, cap, Ins, kRun},
                 {TAction::RunEnded, 5, P::PanelProgress, D, E, D, C, cap, Ins, kStays},
                 // What's new keeps Cancel's state from the progress page.
                 {TAction::Next, 6, P::PanelNews, E, E, D, C, cap, Ins},
                 {TAction::Next, 7, P::PanelStart, E, D, E, F, fin, Fin},
                 // Back from the finish page: Cancel stays Finish and enabled.
                 {TAction::Prev, 6, P::PanelNews, E, E, E, F, fin, Fin},
                 // The progress page again: the log of the run, no second run.
                 {TAction::Prev, 5, P::PanelProgress, D, E, D, F, fin, Fin},
                 {TAction::Next, 6, P::PanelNews, E, E, D, F, fin, Fin},
                 {TAction::Next, 7, P::PanelStart, E, D, E, F, fin, Fin},
             });
  // With the run done, Cancel on the finish page closes and asks for the finish actions.
  EXPECT_TRUE(flow.RunDone());
  const TWizardClose close = flow.Cancel();
  EXPECT_TRUE(close.Close);
  EXPECT_TRUE(close.FinishActions);
}

TEST(WizardFlow, WithoutOptionalPagesTheProgressPageLeadsToTheFinishPage) {
  // Same sequence with indices shifted down by one; after RunEnded, Next goes from progress at 4
  // straight to the finish page at 5.
  TWizardFlow flow = TWizardFlow::Install(false, false);
  const std::int32_t cap = txtCancel, fin = txtFinish;
  Walk(flow, {
                 {TAction::Start, 0, P::PanelStart, D, E, E, C, cap, Ins},
                 {TAction::Next, 1, P::PanelLicense, E, D, E, C, cap, Ins},
                 {TAction::Accept, 1, P::PanelLicense, E, E, E, C, cap, Ins, kStays},
                 {TAction::Next, 2, P::PanelFolder, E, E, E, C, cap, Ins, kScan},
                 {TAction::Next, 3, P::PanelReady, E, E, E, C, cap, Ins, kFill},
                 {TAction::Next, 4, P::PanelProgress, D, D, D, C, cap, Ins, kRun},
                 {TAction::RunEnded, 4, P::PanelProgress, D, E, D, C, cap, Ins, kStays},
                 {TAction::Next, 5, P::PanelStart, E, D, E, F, fin, Fin},
                 {TAction::Prev, 4, P::PanelProgress, D, E, D, F, fin, Fin},
             });
}

TEST(WizardFlow, UninstallFlow) {
  TWizardFlow flow = TWizardFlow::Uninstall();
  const std::int32_t cap = txtCancel, fin = txtFinish;
  // No licence, folder or ready page, so no scan or summary is ever asked for.
  Walk(flow, {
                 {TAction::Start, 0, P::PanelStart, D, E, E, C, cap, Ins},
                 // The run starts as soon as the progress page shows.
                 {TAction::Next, 1, P::PanelProgress, D, D, D, C, cap, Ins, kRun},
                 {TAction::RunEnded, 1, P::PanelProgress, D, E, D, C, cap, Ins, kStays},
                 {TAction::Next, 2, P::PanelStart, E, D, E, F, fin, Fin},
                 {TAction::Prev, 1, P::PanelProgress, D, E, D, F, fin, Fin},
                 {TAction::Next, 2, P::PanelStart, E, D, E, F, fin, Fin},
             });
  const TWizardClose close = flow.Cancel();
  EXPECT_TRUE(close.Close);
  EXPECT_TRUE(close.FinishActions); // the self-removal
}

// Cancel on the welcome page and again on the licence page closes without finish actions, because
// the finish page was never reached.
TEST(WizardFlow, CancelBeforeTheFinishPageClosesWithoutFinishActions) {
  TWizardFlow flow = TWizardFlow::Install(false, false);
  flow.Start();
  TWizardClose close = flow.Cancel();
  EXPECT_TRUE(close.Close);
  EXPECT_FALSE(close.FinishActions);
  flow.Next(kNoTerminal);
  close = flow.Cancel();
  EXPECT_TRUE(close.Close);
  EXPECT_FALSE(close.FinishActions);
}

TEST(WizardFlow, LicenceAcceptance) {
  // With information but no news: start 0, information 1, licence 2.
  TWizardFlow flow = TWizardFlow::Install(true, false);
  flow.Start();
  flow.Next(kNoTerminal); // information
  // A click before the licence page changes nothing on the information page.
  EXPECT_TRUE(flow.LicenseClicked(false).View.NextEnabled);

  TWizardStep step = flow.Next(kNoTerminal);
  EXPECT_EQ(step.View.Page, P::PanelLicense);
  EXPECT_FALSE(step.View.NextEnabled);
  EXPECT_FALSE(flow.Next(kNoTerminal).Moved); // Next is disabled
  // The refused Next leaves the index on the licence page.
  EXPECT_EQ(flow.PageIndex(), 2);

  // Each click sets Next to the clicked choice, and the last click decides LicenseAccepted.
  EXPECT_FALSE(flow.LicenseClicked(false).View.NextEnabled); // "do not accept" clicked again
  EXPECT_TRUE(flow.LicenseClicked(true).View.NextEnabled);
  EXPECT_FALSE(flow.LicenseClicked(false).View.NextEnabled);
  EXPECT_TRUE(flow.LicenseClicked(true).View.NextEnabled);
  EXPECT_TRUE(flow.LicenseAccepted());

  // Accepted once, it stays accepted when the user comes back.
  EXPECT_EQ(flow.Prev().View.Page, P::PanelInfo);
  // Coming back from the information page, Next is already enabled on the licence page.
  step = flow.Next(kNoTerminal);
  EXPECT_EQ(step.View.Page, P::PanelLicense);
  EXPECT_TRUE(step.View.NextEnabled);
  step = flow.Next(kNoTerminal);
  EXPECT_EQ(step.View.Page, P::PanelFolder);
  // Prev from the folder page lands on the licence page with Next still enabled.
  step = flow.Prev();
  EXPECT_TRUE(step.View.NextEnabled);
}

TEST(WizardFlow, RunningTerminalBlocksLeavingTheWelcomePage) {
  // Both flow kinds begin on the welcome page, so the same checks run for each.
  for (const bool uninstall : {false, true}) {
    SCOPED_TRACE(uninstall ? "uninstall" : "install");
    TWizardFlow flow = uninstall ? TWizardFlow::Uninstall() : TWizardFlow::Install(false, false);
    int asked = 0;
    bool running = true;
    // Counts how often the flow asks, which shows where the check happens.
    const auto terminalRunning = [&] {
      ++asked;
      return running;
    };
    const TWizardStep started = flow.Start();
    EXPECT_EQ(asked, 0); // start-up makes no check

    // A refused Next asks once, shows the terminal notice, neither moves nor runs, and leaves the
    // view as it was.
    TWizardStep step = flow.Next(terminalRunning);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(step.ShowTerminalRunning);
    EXPECT_FALSE(step.Moved);
    EXPECT_FALSE(step.Run);
    EXPECT_EQ(flow.PageIndex(), 0);
    EXPECT_EQ(step.View, started.View);

    running = false;
    // The same click now proceeds to index 1, the licence page for install and the progress page
    // for uninstall.
    step = flow.Next(terminalRunning);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(step.ShowTerminalRunning);
    EXPECT_TRUE(step.Moved);
    EXPECT_EQ(flow.PageIndex(), 1);
  }
}

TEST(WizardFlow, TerminalIsAskedOnlyOnTheWelcomePage) {
  // The callable would block any Next that asked it; asked staying 0 while the flow reaches the
  // ready page (welcome, information, licence, folder, ready, back, ready) proves only the welcome
  // page asks.
  TWizardFlow flow = TWizardFlow::Install(true, true);
  int asked = 0;
  const auto terminalRunning = [&] {
    ++asked;
    return true; // would refuse wherever it was asked
  };
  flow.Start();
  flow.Next(kNoTerminal);
  flow.Next(terminalRunning); // licence
  flow.LicenseClicked(true);
  flow.Next(terminalRunning);
  flow.Next(terminalRunning);
  flow.Prev();
  flow.Next(terminalRunning);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(flow.View().Page, P::PanelReady);
  // An empty callable counts as no terminal running.
  TWizardFlow other = TWizardFlow::Uninstall();
  other.Start();
  // An empty callable lets the uninstall flow leave the welcome page.
  EXPECT_TRUE(other.Next({}).Moved);
}

TEST(WizardFlow, BackFromTheReadyPageKeepsTheTerminalListAndRebuildsTheSummary) {
  // Start 0, licence 1 accepted, folder 2 asks the scan and sets TerminalsScanned, ready 3 asks
  // the summary.
  TWizardFlow flow = TWizardFlow::Install(false, false);
  flow.Start();
  flow.Next(kNoTerminal);
  flow.LicenseClicked(true);
  EXPECT_FALSE(flow.TerminalsScanned());
  TWizardStep step = flow.Next(kNoTerminal);
  EXPECT_TRUE(step.ScanTerminals);
  EXPECT_TRUE(flow.TerminalsScanned());
  EXPECT_TRUE(flow.Next(kNoTerminal).FillReadySummary);

  // Going back to the folder page asks no new scan, while coming to the ready page again rebuilds
  // the summary.
  step = flow.Prev();
  EXPECT_EQ(step.View.Page, P::PanelFolder);
  EXPECT_FALSE(step.ScanTerminals);
  step = flow.Next(kNoTerminal);
  EXPECT_EQ(step.View.Page, P::PanelReady);
  EXPECT_TRUE(step.FillReadySummary);

  // Back to the welcome page and forward again: still no second scan.
  flow.Prev();
  flow.Prev();
  EXPECT_EQ(flow.Prev().View.Page, P::PanelStart);
  EXPECT_EQ(flow.PageIndex(), 0);
  flow.Next(kNoTerminal);
  EXPECT_FALSE(flow.Next(kNoTerminal).ScanTerminals);
}

TEST(WizardFlow, NoButtonActsDuringTheRun) {
  // On the uninstall flow the first Next starts the run; while Running, Next, Prev and Cancel are
  // all refused and the view stays that of the run step.
  TWizardFlow flow = TWizardFlow::Uninstall();
  flow.Start();
  const TWizardStep run = flow.Next(kNoTerminal);
  ASSERT_TRUE(run.Run);
  EXPECT_TRUE(flow.Running());
  EXPECT_FALSE(flow.Next(kNoTerminal).Moved);
  EXPECT_FALSE(flow.Prev().Moved);
  EXPECT_FALSE(flow.Cancel().Close);
  EXPECT_EQ(flow.PageIndex(), 1);
  EXPECT_EQ(flow.View(), run.View);
  // RunEnded clears Running and sets RunDone.
  flow.RunEnded();
  EXPECT_FALSE(flow.Running());
  EXPECT_TRUE(flow.RunDone());
  // A second RunEnded without a run changes nothing.
  EXPECT_EQ(flow.RunEnded().View, flow.View());
}

TEST(WizardFlow, FailedRunLeavesAllButtonsDisabled) {
  // With news only: start 0, licence 1 accepted, folder 2, ready 3, progress 4, where the run
  // starts.
  TWizardFlow flow = TWizardFlow::Install(false, true);
  flow.Start();
  flow.Next(kNoTerminal);
  flow.LicenseClicked(true);
  flow.Next(kNoTerminal);
  flow.Next(kNoTerminal);
  ASSERT_TRUE(flow.Next(kNoTerminal).Run);
  // RunFailed keeps the progress page, disables every button and leaves neither RunDone nor
  // Running set.
  const TWizardStep step = flow.RunFailed();
  EXPECT_FALSE(step.Moved);
  EXPECT_EQ(step.View.Page, P::PanelProgress);
  EXPECT_FALSE(step.View.PrevEnabled);
  EXPECT_FALSE(step.View.NextEnabled);
  EXPECT_FALSE(step.View.CancelEnabled);
  EXPECT_FALSE(flow.RunDone());
  EXPECT_FALSE(flow.Running());
  // Only the close box is left.
  EXPECT_FALSE(flow.Next(kNoTerminal).Moved);
  EXPECT_FALSE(flow.Prev().Moved);
  EXPECT_FALSE(flow.Cancel().Close);
  // Even a later RunEnded does not re-enable Next after a failure.
  EXPECT_FALSE(flow.RunEnded().View.NextEnabled);
}

TEST(WizardFlow, EdgesOfTheList) {
  TWizardFlow flow = TWizardFlow::Uninstall();
  // Before Start there is no page, so Prev does nothing.
  EXPECT_FALSE(flow.Prev().Moved); // nothing shown yet
  flow.Start();
  EXPECT_FALSE(flow.Start().Moved); // only once
  EXPECT_FALSE(flow.Prev().Moved);  // Prev is disabled on the welcome page
  // Progress page, run ended, then Next to the finish page at index 2, the last in the list.
  flow.Next(kNoTerminal);
  flow.RunEnded();
  flow.Next(kNoTerminal);
  EXPECT_FALSE(flow.Next(kNoTerminal).Moved); // Next is disabled on the finish page
  EXPECT_EQ(flow.PageIndex(), 2);
}

} // namespace
} // namespace eapack
