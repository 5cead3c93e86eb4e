/*
 * The wizard window builds all its pages at construction. Each button click then asks TWizardFlow
 * for a TWizardStep, which Apply and ShowStep put on screen. A step that moves and asks for the
 * run calls RunAndReport. That wires Report_ to the log and to this window through ShowLine, runs
 * TStartup::Execute while input is blocked, and hands back the flow's step for the end of the run.
 * The set-up programs run in the constructor and the end programs in the destructor. The fonts are
 * shared by the pages, and on a change of scale Rescale swaps every old font handle for a new one
 * in every control.
 */
#include "wizard/FormInstallerWin.h"

#include <initializer_list>
#include <utility>

#include "core/Utf.h"
#include "install/DataFolders.h"
#include "install/SysFolders.h"
#include "package/PvClasses.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "texts/DefStrings.h"
#include "ui/Dialogs.h"
#include "wizard/CommandLine.h"
#include "wizard/TerminalsWin.h"
#include "wizard/WizardIds.h"
#include "wizard/WizardLayout.h"
#include "wizard/WizardTexts.h"

#include <shellapi.h>

namespace eapack {

namespace {

// Converts UTF-8 to UTF-16 by way of the wide string the platform layer makes.
std::u16string U16(const std::string &utf8) { return Utf16(Utf8ToWide(utf8)); }

// Hands the target to the shell's open verb, so a web link opens in the default browser and a
// program's path starts that program.
void ShellOpen(const std::wstring &target) {
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The flow is chosen once, from the startup's mode, before any page exists; Installer() is read
// only when not uninstalling.
TWizardFlow FlowOf(const TStartup &startup) {
  return startup.Uninstalling() ? TWizardFlow::Uninstall() : TWizardFlow::Install(startup.Installer());
}

// The ticked folders that hold a terminal, which the finish page offers to start.
std::vector<std::wstring> RunnableTerminals(const std::vector<std::string> &folders) {
  std::vector<std::wstring> runnable;
  for (const std::string &folder : folders)
    if (HoldsTerminal(folder))
      runnable.push_back(Utf8ToWide(folder));
  return runnable;
}

} // namespace

// Members are built in the order the class declares them. Fonts_ comes before Window_ and the
// pages that take it, and Window_ before every part built on it, so changing the order of the
// declarations would hand parts objects not yet built.
TFormInstaller::TFormInstaller(TStartup &startup, TRunLog *log, std::vector<std::string> givenTerminals)
    : Startup_(startup), Log_(log), GivenTerminals_(std::move(givenTerminals)), Flow_(FlowOf(startup)),
      Window_(kWizardWindowClass, kWizardClientWidth, kWizardClientHeight), Buttons_(Window_),
      Start_(Window_, Fonts_), Info_(Window_, kInfoPageIds, Fonts_), License_(Window_, Fonts_),
      Folder_(Window_, Fonts_), Ready_(Window_, Fonts_), Progress_(Window_, Fonts_),
      News_(Window_, kNewsPageIds, Fonts_) {
  // An exception that the window reports is shown in an error box owned by the window.
  Window_.SetOnException([this](const std::exception &e) { ShowError(&Window_, ExceptionText(e)); });
  Window_.SetOnDpiChanged([this] { Rescale(); });
  Buttons_.Next.SetOnClick([this] { Next(); });
  Buttons_.Prev.SetOnClick([this] { Apply(Flow_.Prev()); });
  Buttons_.Cancel.SetOnClick([this] { Cancel(); });
  // Both the accept and the decline button pass the current state of License_.Accepted(), so the
  // flow decides from the choice rather than from which button was clicked.
  License_.Accept.SetOnClick([this] { Apply(Flow_.LicenseClicked(License_.Accepted())); });
  License_.Decline.SetOnClick([this] { Apply(Flow_.LicenseClicked(License_.Accepted())); });
  Folder_.Add.SetOnClick([this] { AddTerminal(); });
  Start_.WelcomeBody.SetOnLinkClick([](TUniCustomLinkLabel &, std::int32_t, const std::u16string &text) {
    ShellOpen(Wide(LinkTarget(text)));
  });

  // The mode's texts come after the common ones, so where both set the same control, the mode's
  // text is the one that stays.
  ApplyTexts();
  ApplyModeTexts();
  Start_.ShowBanner(Startup_.Data().Banner);
  if (!Startup_.Uninstalling())
    LoadDocuments();
  // Report_ is wired to the log and to the window only in RunAndReport, so at this point the
  // set-up programs report through an unwired Report_.
  Startup_.RunProgramsAt(Report_, kRunAtSetUp);
  Apply(Flow_.Start());
  Window_.Show();
}

TFormInstaller::~TFormInstaller() {
  // "ended before the run" is written only when the run neither finished nor is under way and no
  // failure was recorded. A failed run has already logged its own outcome in RunAndReport.
  if (Log_ && !Flow_.RunDone() && !Flow_.Running() && ExitCode_ != kExitFailed)
    Log_->Line("Outcome: ended before the run");
  // The programs of the wizard's end run however it ends: finished, cancelled or closed.
  try {
    // Caught here because an exception leaving a destructor would end the program; the error box
    // is given no owner window.
    Startup_.RunProgramsAt(Report_, kRunAtDestroy);
  } catch (const std::exception &e) {
    ShowError(nullptr, ExceptionText(e));
  }
}

int TFormInstaller::Run() { return Window_.RunMessageLoop(); }

// Looks up a text by its id in the loaded data and widens it for the Win32 controls.
std::wstring TFormInstaller::Text(std::int32_t id) const { return Wide(Startup_.Data().GetText(id)); }

// --- texts ---

void TFormInstaller::ApplyTexts() {
  // One callable is handed to every part, so each part looks up the ids it needs.
  const TTextOf text = [this](std::int32_t id) { return Text(id); };
  for (TWizardPart *part : std::initializer_list<TWizardPart *>{&Buttons_, &Start_, &Info_, &License_,
                                                                &Folder_, &Ready_, &Progress_, &News_})
    part->ApplyTexts(text);
}

// The title, the welcome and finish texts of the mode; the uninstaller's own progress texts.
void TFormInstaller::ApplyModeTexts() {
  const TPvData &data = Startup_.Data();
  const bool uninstalling = Startup_.Uninstalling();
  const std::u16string name = U16(data.ProductName);
  const std::string label = Utf16ToUtf8(VersionLabel(name, data.VersionMajor, data.VersionMinor));
  // For a product named "X" being installed, the title is "X - " followed by the txtInstall text.
  Window_.SetText(Wide(name) + L" - " + Text(uninstalling ? txtUninstall : txtInstall));
  Start_.WelcomeHeading.SetText(Wide(data.GetTextFmt(uninstalling ? txtUnWelcome : txtWelcome, label)));
  Start_.WelcomeBody.SetCaption(data.GetTextFmt(uninstalling ? txtUnWelcomeBody : txtWelcomeBody, label));
  Start_.FinishBody.SetText(
      Wide(data.GetTextFmt(uninstalling ? txtUnFinishBody : txtFinishBody, Utf16ToUtf8(name))));
  if (!uninstalling)
    return;
  Start_.FinishHeading.SetText(Text(txtUnFinishTitle));
  Start_.HideTerminalChoice(); // there is no terminal to start after an uninstallation
  Progress_.Header.SetTexts(Text(txtUnProgressTitle), Text(txtUnProgressSubtitle));
  Progress_.Status.SetText(Text(txtUnProgressStatus));
}

void TFormInstaller::LoadDocuments() {
  const TPvInstall &install = Startup_.Installer();
  if (!install.InfoText.empty())
    Info_.Document.Load(install.InfoText);
  // The license is always loaded, while the info and news documents are loaded only when they have
  // text.
  License_.Document.Load(install.LicenseText);
  if (!install.NewsText.empty())
    News_.Document.Load(install.NewsText);
}

// --- navigation ---

void TFormInstaller::Apply(const TWizardStep &step) {
  // The step is shown first, so its page is on screen before RunAndReport blocks; the step the run
  // returns is shown after that. Only a step that moved can start the run.
  ShowStep(step);
  if (step.Moved && step.Run)
    ShowStep(RunAndReport());
}

void TFormInstaller::ShowStep(const TWizardStep &step) {
  // The warning about a running terminal is shown before the buttons change, whether or not the
  // page moves.
  if (step.ShowTerminalRunning)
    ShowError(&Window_, Text(txtTerminalRunning));
  const TWizardView &view = step.View;
  Buttons_.Prev.SetEnabled(view.PrevEnabled);
  Buttons_.Next.SetEnabled(view.NextEnabled);
  Buttons_.Cancel.SetEnabled(view.CancelEnabled);
  Buttons_.Cancel.SetText(Text(view.CancelCaptionId));
  // A step that does not move only updates the buttons. Scanning, the summary and the change of
  // page happen only on a move, and before ShowPage, so the new page appears already filled.
  if (!step.Moved)
    return;
  if (step.ScanTerminals)
    ScanTerminals();
  if (step.FillReadySummary)
    FillReadySummary();
  Start_.ShowFinish(view.StartSubPanel == TStartSubPanel::Finish);
  ShowPage(view.Page);
  if (step.Repaint)
    RedrawWindow(Window_.Raw(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TFormInstaller::ShowPage(TWizardPage page) {
  const std::pair<TWizardPage, TPanel *> panels[] = {
      {TWizardPage::PanelStart, &Start_.Panel},     {TWizardPage::PanelInfo, &Info_.Panel},
      {TWizardPage::PanelLicense, &License_.Panel}, {TWizardPage::PanelFolder, &Folder_.Panel},
      {TWizardPage::PanelReady, &Ready_.Panel},     {TWizardPage::PanelProgress, &Progress_.Panel},
      {TWizardPage::PanelNews, &News_.Panel},
  };
  // The new panel is shown and raised before the others are hidden, so there is never a moment
  // with no panel visible. A page that has no entry in the table leaves every panel hidden.
  for (const auto &[shown, panel] : panels)
    if (shown == page) {
      panel->SetVisible(true);
      panel->BringToFront();
    }
  for (const auto &[shown, panel] : panels)
    if (shown != page)
      panel->SetVisible(false);
}

void TFormInstaller::Next() {
  // TerminalRunning is passed as a callable, so the flow can check for a running terminal at the
  // moment of the click.
  Apply(Flow_.Next([] { return TerminalRunning(); }));
}

void TFormInstaller::Cancel() {
  const TWizardClose close = Flow_.Cancel();
  // When the flow does not close, the click does nothing.
  if (!close.Close)
    return;
  // The finish actions, which start the chosen terminal or remove the uninstaller, run while the
  // window still exists.
  if (close.FinishActions)
    FinishActions();
  Window_.Close();
}

// --- terminal folders ---

void TFormInstaller::ScanTerminals() {
  // Folders given with /TERMINAL take the place of the scanned ones. When the choice is Defaulted,
  // the txtNoTerminal warning is shown after the list has been filled.
  const TTerminalChoice choice = ChooseTerminalFolders(GivenTerminals_);
  // The font is fitted before the folders go into the list, so their names show correctly from the
  // start.
  FitPathFont(choice.Folders);
  Folder_.SetFolders(choice.Folders);
  if (choice.Defaulted)
    ShowWarning(&Window_, Text(txtNoTerminal));
}

void TFormInstaller::AddTerminal() {
  const std::optional<std::wstring> chosen =
      BrowseForFolder(Window_, Text(txtSelectTerminal), Utf8ToWide(GetSysFolder(sfProgramFiles, false)));
  if (!chosen)
    return;
  FitPathFont({WideToUtf8(*chosen)});
  Folder_.AddFolder(WideToUtf8(*chosen), *chosen);
}

void TFormInstaller::FitPathFont(const std::vector<std::string> &folders) {
  // PathSample_ only grows, so a new face must show every folder seen so far, not just the latest
  // one.
  for (const std::string &folder : folders)
    PathSample_ += Utf8ToWide(folder) + L"\n";
  const std::wstring face = FallbackFace(PathSample_);
  // An empty face leaves the controls, and any earlier path font, as they are.
  if (face.empty())
    return;
  PathFace_ = face;
  auto font = std::make_unique<TFont>(face, kWindowFontHeight, false, true);
  for (TWindow *control : std::initializer_list<TWindow *>{&Folder_.List, &Ready_.Summary, &Progress_.Log,
                                                           &Start_.TerminalChoice})
    control->SetFont(*font);
  // The new font is set on every control before the old one is released, so no control is left
  // with a destroyed font.
  PathFont_ = std::move(font); // the one before, if any, goes once nothing uses it
}

void TFormInstaller::Rescale() {
  TWizardFonts fonts;
  // RemakeFont hands back the old font, which stays alive until ReplaceFonts has swapped its
  // handle out of every control.
  TFont oldWindowFont = Window_.RemakeFont();
  // Each pair maps an old font handle to its replacement, and ReplaceFonts applies them across the
  // window's children.
  std::vector<std::pair<HFONT, HFONT>> replaced = {{oldWindowFont.Raw(), Window_.Font().Raw()},
                                                   {Fonts_.Heading.Raw(), fonts.Heading.Raw()},
                                                   {Fonts_.Title.Raw(), fonts.Title.Raw()}};
  std::unique_ptr<TFont> pathFont;
  // A path font is remade at the new scale only when one exists, from the face that was kept for
  // it.
  if (PathFont_) {
    pathFont = std::make_unique<TFont>(PathFace_, kWindowFontHeight, false, true);
    replaced.emplace_back(PathFont_->Raw(), pathFont->Raw());
  }
  ReplaceFonts(Window_.Raw(), replaced);
  // The welcome text keeps a font of its own, made from the one it is given.
  SendMessageW(Start_.WelcomeBody.Raw(), WM_SETFONT, reinterpret_cast<WPARAM>(Window_.Font().Raw()), TRUE);
  // Each laid-out control is found by its dialog id among all of the window's descendants, and the
  // first match stops the search. It is then moved to its bounds at the new scale. An id that is
  // not found is skipped.
  for (const TLayoutPlace &place : kWizardLayout) {
    struct TFind {
      int Id;
      HWND Found;
      static BOOL CALLBACK Visit(HWND window, LPARAM find) {
        auto &f = *reinterpret_cast<TFind *>(find);
        if (GetDlgCtrlID(window) != f.Id)
          return TRUE;
        f.Found = window;
        return FALSE;
      }
    } find{place.Id, nullptr};
    EnumChildWindows(Window_.Raw(), &TFind::Visit, reinterpret_cast<LPARAM>(&find));
    if (!find.Found)
      continue;
    const TBounds bounds = LayoutBounds(place.Id);
    SetWindowPos(find.Found, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Only now, with every control on the new fonts, are the old heading, title and path fonts
  // destroyed by these assignments.
  Fonts_ = std::move(fonts);
  PathFont_ = std::move(pathFont);
  // The pictures at the new scale.
  Start_.ShowBanner(Startup_.Data().Banner);
  for (THeaderPage *page :
       std::initializer_list<THeaderPage *>{&Info_, &License_, &Folder_, &Ready_, &Progress_, &News_})
    page->Header.ShowPicture();
  Folder_.Add.SetPicture(TImage::AtScale(kAddFolderPictureId, kAddFolderPicture2xId));
  ApplyTexts(); // texts that fit their height measure themselves anew
}

// --- ready, progress, finish ---

void TFormInstaller::FillReadySummary() {
  // The data folders are listed once, and each ticked folder is matched against that one list.
  const std::vector<TDataFolder> found = ListDataFolders();
  std::vector<std::u16string> ticked;
  std::vector<std::u16string> dataFolders;
  for (const std::string &folder : Folder_.TickedFolders()) {
    ticked.push_back(U16(folder));
    // ticked and dataFolders are kept in step, so index i of each refers to the same terminal.
    dataFolders.push_back(U16(DataFolderOf(folder, found)));
  }
  const TPvInstall &install = Startup_.Installer();
  std::vector<std::wstring> lines;
  for (const std::u16string &line : ReadySummary(install, U16(install.ProductName), ticked,
                                                 U16(GetSysFolder(sfProgramFiles, true)), dataFolders))
    lines.push_back(Wide(line));
  Ready_.Summary.SetLines(lines);
}

// Runs the installation into the ticked folders, or the uninstallation, and logs how it ended.
TWizardStep TFormInstaller::RunAndReport() {
  // The report is wired at each run, so the log and this window both get every line.
  WireReport(Report_, Log_, this);
  const std::vector<std::string> terminals =
      Startup_.Uninstalling() ? std::vector<std::string>() : Folder_.TickedFolders();
  // Which folders hold a terminal is decided before the run, from the folders as they are at that
  // moment.
  std::vector<std::wstring> runnable = RunnableTerminals(terminals);
  try {
    // The window paints and answers the system during the run, but acts on no input.
    TMainWindow::TInputBlock block(Window_);
    // TInputBlock is released when the try block ends, whether through the normal path or through
    // an exception.
    ExitCode_ = Startup_.Execute(Report_, terminals);
  } catch (const std::exception &e) {
    // A failed run logs its outcome with the exception's text and shows the error. The bar is not
    // filled and no terminal is offered.
    ExitCode_ = kExitFailed;
    if (Log_)
      Log_->Line(LogOutcome(kExitFailed, ExceptionUtf8(e)));
    ShowError(&Window_, ExceptionText(e));
    return Flow_.RunFailed();
  }
  // The bar is set to its full 100, whatever positions the run reported.
  Progress_.Bar.SetPosition(100);
  if (!Startup_.Uninstalling())
    Start_.OfferTerminals(std::move(runnable));
  if (Log_)
    Log_->Line(LogOutcome(static_cast<TExitCode>(ExitCode_)));
  return Flow_.RunEnded();
}

void TFormInstaller::ShowLine(const std::string &utf8Line, std::int32_t percent) {
  // Pumping messages after each line keeps the window painted while the run goes on in this
  // thread, and input stays ignored.
  Progress_.Report(utf8Line, percent);
  Window_.PumpIgnoringInput();
}

void TFormInstaller::FinishActions() {
  if (Startup_.Uninstalling()) {
    // The uninstaller removes itself only at the close, after its run.
    Startup_.RemoveUninstaller();
    return;
  }
  const std::wstring folder = Start_.ChosenTerminal();
  // The chosen terminal is started through the shell as terminal.exe in its folder; if no terminal
  // was chosen, nothing is started.
  if (!folder.empty())
    ShellOpen(folder + L"\\terminal.exe");
}

} // namespace eapack
