#include "wizard/FormInstallerWin.h"

#include <algorithm>

#include "core/Utf.h"
#include "install/DataFolders.h"
#include "install/InstallRun.h"
#include "install/SysFolders.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "texts/DefStrings.h"
#include "texts/PvTrans.h"
#include "ui/Dialogs.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/UninstallRun.h"
#include "wizard/CommandLine.h"
#include "wizard/StartupWin.h"
#include "wizard/TerminalsWin.h"
#include "wizard/WizardIds.h"
#include "wizard/WizardTexts.h"

#include <shellapi.h>

namespace eapack {

namespace {

constexpr int kClientWidth = 513;
constexpr int kClientHeight = 368;
constexpr int kPageHeight = 320;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

std::u16string U16(const std::string &ansi) { return Utf16(AnsiToWide(ansi)); }
std::string Utf8OfAnsi(const std::string &ansi) { return WideToUtf8(AnsiToWide(ansi)); }

// Messages of exceptions carry paths in the ANSI code page.
std::wstring MessageOf(const std::exception &error) { return AnsiToWide(error.what()); }

void ShellOpen(const std::wstring &target) {
  ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

TFormInstaller::TFormInstaller(const std::string &executablePath, TRunLog *log,
                               std::vector<std::string> givenTerminals)
    : ExecutablePath_(executablePath), Log_(log), GivenTerminals_(std::move(givenTerminals)),
      Flow_(TWizardFlow::Uninstall()) {
  const std::u16string path = U16(executablePath);
  UninstallMode_ = IsUninstallerName(FileNamePart(path));
  CreateComponents();
  if (UninstallMode_)
    SetupUninstallMode();
  else
    SetupInstallMode();
  if (!Started_)
    return;
  if (Log_)
    Log_->Line(
        LogHeader(Utf8OfAnsi(Data().ProductName), Data().VersionMajor, Data().VersionMinor, UninstallMode_));
  Apply(Flow_.Start());
  Window_->Show();
}

TFormInstaller::~TFormInstaller() {
  if (Log_ && Started_ && !Flow_.RunDone() && !Flow_.Running() && ExitCode_ != kExitFailed)
    Log_->Line("Outcome: ended before the run");
  // The programs of the wizard's end run however it ends: finished, cancelled or closed.
  if (Installer && Started_) {
    try {
      RunProgramsAt(*Installer, Report_, kRunAtDestroy);
    } catch (const std::exception &e) {
      ShowError(nullptr, MessageOf(e));
    }
  }
}

int TFormInstaller::Run() { return Window_->RunMessageLoop(); }

TPvData &TFormInstaller::Data() const {
  if (Installer)
    return *Installer;
  return *Uninstaller;
}

std::wstring TFormInstaller::Text(std::int32_t id) const { return Wide(Data().GetText(id)); }

// --- components ---

TPanel &TFormInstaller::AddPage(int id, int titleLabelId, int subtitleLabelId) {
  TPanel &page = *Panels_.emplace_back(std::make_unique<TPanel>(
      *Window_, id, TBounds{0, 0, kClientWidth, kPageHeight}, GetSysColor(COLOR_BTNFACE)));
  auto header =
      std::make_unique<TPanel>(page, id + kIdHeaderPanelOffset, TBounds{0, 0, kClientWidth, 66}, kWhite);
  auto title = std::make_unique<TLabel>(*header, titleLabelId, TBounds{24, 18, 409, 19});
  title->SetFont(TitleFont_);
  auto subtitle = std::make_unique<TLabel>(*header, subtitleLabelId, TBounds{24, 38, 417, 13});
  auto picture =
      std::make_unique<TPicture>(*header, id + kIdHeaderPictureOffset, TBounds{456, 9, 48, 48}, kWhite);
  picture->SetImage(TImage::FromResource(kHeaderPictureId));
  auto line = std::make_unique<TSeparator>(page, id + kIdHeaderLineOffset, TBounds{0, 66, kClientWidth, 2});
  std::unique_ptr<TLabel> &titleSlot = titleLabelId == kIdLabel7    ? Label7
                                       : titleLabelId == kIdLabel3  ? Label3
                                       : titleLabelId == kIdLabel10 ? Label10
                                       : titleLabelId == kIdLabel13 ? Label13
                                       : titleLabelId == kIdLabel2  ? Label2
                                                                    : LabelProgress1;
  std::unique_ptr<TLabel> &subtitleSlot = subtitleLabelId == kIdLabel8    ? Label8
                                          : subtitleLabelId == kIdLabel4  ? Label4
                                          : subtitleLabelId == kIdLabel11 ? Label11
                                          : subtitleLabelId == kIdLabel14 ? Label14
                                          : subtitleLabelId == kIdLabel22 ? Label22
                                                                          : LabelProgress2;
  titleSlot = std::move(title);
  subtitleSlot = std::move(subtitle);
  HeaderParts_.push_back(std::move(picture));
  HeaderParts_.push_back(std::move(line));
  HeaderParts_.push_back(std::move(header));
  return page;
}

void TFormInstaller::CreateComponents() {
  Window_ = std::make_unique<TMainWindow>(kWizardWindowClass, kClientWidth, kClientHeight);
  Window_->SetOnException([this](const std::exception &e) { ShowError(Window_.get(), MessageOf(e)); });

  // The button bar; Tab goes Next, Cancel, Prev.
  Panel1 = std::make_unique<TPanel>(*Window_, kIdPanel1, TBounds{0, kPageHeight, kClientWidth, 48},
                                    GetSysColor(COLOR_BTNFACE));
  Panel1Line = std::make_unique<TSeparator>(*Panel1, kIdPanel1 + 10, TBounds{0, 0, kClientWidth, 2});
  BtnNext = std::make_unique<TButton>(*Panel1, kIdBtnNext, TBounds{335, 13, 75, 25}, L"Next >>", true);
  BtnCancel = std::make_unique<TButton>(*Panel1, kIdBtnCancel, TBounds{423, 13, 75, 25}, L"&Cancel");
  BtnPrev = std::make_unique<TButton>(*Panel1, kIdBtnPrev, TBounds{255, 13, 75, 25}, L"<< Prev");
  BtnNext->SetOnClick([this] { BtnNextClick(); });
  BtnPrev->SetOnClick([this] { BtnPrevClick(); });
  BtnCancel->SetOnClick([this] { BtnCancelClick(); });

  // The start panel: the banner strip, the welcome and the finish contents.
  PanelStart =
      std::make_unique<TPanel>(*Window_, kIdPanelStart, TBounds{0, 0, kClientWidth, kPageHeight}, kWhite);
  ImgBanner = std::make_unique<TPicture>(*PanelStart, kIdImgBanner, TBounds{0, 0, 160, kPageHeight}, kBlack);
  PanelInstall = std::make_unique<TPanel>(*PanelStart, kIdPanelInstall, TBounds{161, 8, 343, 305}, kWhite);
  PanelFinish = std::make_unique<TPanel>(*PanelStart, kIdPanelFinish, TBounds{161, 8, 343, 305}, kWhite);
  LabelStart1 = std::make_unique<TLabel>(*PanelInstall, kIdLabelStart1, TBounds{16, 24, 321, 73}, L"", true);
  LabelStart1->SetFont(HeadingFont_);
  LabelStart2 = std::make_unique<TUniLinkLabel>(PanelInstall->Raw());
  SetWindowLongPtrW(LabelStart2->Handle(), GWLP_ID, kIdLabelStart2);
  LabelStart2->SetBounds(16, 104, 313, 169);
  LabelStart2->SetColor(clWhite);
  LabelStart2->SetFont(TLabelFont{u"MS Sans Serif", -11, 0, clWindowText});
  LabelStart2->SetLinkColor(clBlue);
  LabelStart2->SetLinkColorClicked(clRed);
  LabelStart2->SetLinkColorHot(clPurple);
  LabelStart2->SetLinkStyle(fsUnderline);
  LabelStart2->SetHotLinks(false);
  LabelStart2->SetAutoHeight(true);
  LabelStart2->SetMarginWidth(0);
  LabelStart2->SetMarginHeight(0);
  LabelStart2->SetOnLinkClick([this](TUniCustomLinkLabel &, std::int32_t, const std::u16string &text) {
    LabelStart2LinkClick(text);
  });
  LabelStart2->Loaded();
  LabelFinish1 = std::make_unique<TLabel>(*PanelFinish, kIdLabelFinish1, TBounds{16, 24, 321, 33});
  LabelFinish1->SetFont(HeadingFont_);
  LabelFinish2 = std::make_unique<TLabel>(*PanelFinish, kIdLabelFinish2, TBounds{16, 64, 313, 65}, L"", true);
  CheckRun = std::make_unique<TCheckBox>(*PanelFinish, kIdCheckRun, TBounds{16, 136, 305, 17}, L"");
  ComboRun = std::make_unique<TComboList>(*PanelFinish, kIdComboRun, TBounds{32, 168, 273, 120}, 17);

  TPanel &info = AddPage(kIdPanelInfo, kIdLabel7, kIdLabel8);
  PanelInfo = &info;
  Label6 = std::make_unique<TLabel>(info, kIdLabel6, TBounds{40, 80, 433, 13});
  RichInfo = std::make_unique<TRichViewer>(info, kIdRichInfo, TBounds{40, 100, 433, 202});

  TPanel &license = AddPage(kIdPanelLicense, kIdLabel3, kIdLabel4);
  PanelLicense = &license;
  Label5 = std::make_unique<TLabel>(license, kIdLabel5, TBounds{40, 80, 433, 28}, L"", true);
  RichLicense = std::make_unique<TRichViewer>(license, kIdRichLicense, TBounds{40, 116, 433, 149});
  RadioAccept = std::make_unique<TRadioButton>(license, kIdRadioAccept, TBounds{40, 274, 273, 17}, L"");
  RadioNotAccept = std::make_unique<TRadioButton>(license, kIdRadioNotAccept, TBounds{40, 292, 273, 17}, L"");
  RadioNotAccept->SetChecked(true);
  RadioAccept->SetOnClick([this] { Apply(Flow_.LicenseClicked(RadioAccept->Checked())); });
  RadioNotAccept->SetOnClick([this] { Apply(Flow_.LicenseClicked(RadioAccept->Checked())); });

  TPanel &folder = AddPage(kIdPanelFolder, kIdLabel10, kIdLabel11);
  PanelFolder = &folder;
  Label9 = std::make_unique<TLabel>(folder, kIdLabel9, TBounds{40, 80, 433, 41}, L"", true);
  ListMetaTrader = std::make_unique<TCheckList>(folder, kIdListMetaTrader, TBounds{40, 128, 433, 145}, 17);
  BtnAddMetaTrader = std::make_unique<TFlatButton>(folder, kIdBtnAddMetaTrader, TBounds{40, 280, 177, 28},
                                                   L"", TImage::FromResource(kAddFolderPictureId));
  BtnAddMetaTrader->SetOnClick([this] { BtnAddMetaTraderClick(); });

  TPanel &ready = AddPage(kIdPanelReady, kIdLabel13, kIdLabel14);
  PanelReady = &ready;
  Label12 = std::make_unique<TLabel>(ready, kIdLabel12, TBounds{40, 80, 433, 33}, L"", true);
  MemoReady = std::make_unique<TMemo>(ready, kIdMemoReady, TBounds{40, 116, 433, 187}, true);

  TPanel &progress = AddPage(kIdPanelProgress, kIdLabelProgress1, kIdLabelProgress2);
  PanelProgress = &progress;
  LabelProgress3 = std::make_unique<TLabel>(progress, kIdLabelProgress3, TBounds{40, 80, 433, 17});
  ProgressBar1 = std::make_unique<TProgressBar>(progress, kIdProgressBar1, TBounds{40, 104, 433, 17});
  MemoProgress = std::make_unique<TMemo>(progress, kIdMemoProgress, TBounds{40, 136, 433, 167});

  TPanel &news = AddPage(kIdPanelNews, kIdLabel2, kIdLabel22);
  PanelNews = &news;
  Label1 = std::make_unique<TLabel>(news, kIdLabel1, TBounds{40, 80, 433, 13});
  RichNews = std::make_unique<TRichViewer>(news, kIdRichNews, TBounds{40, 100, 433, 202});
}

// --- start-up ---

bool TFormInstaller::LoadData(TPvData &data) {
  try {
    data.LoadFromFile(ExecutablePath_);
    return true;
  } catch (const EFOpenError &) {
    // The file itself cannot be opened (as from some network drives): read a copy instead.
  } catch (const std::exception &e) {
    // The file opens but its data cannot be read: a damaged installer shows why and ends.
    ShowError(nullptr, MessageOf(e));
    return false;
  }
  try {
    TemporaryCopy_ = LoadFromTemporaryCopy(data, ExecutablePath_, GetSysFolder(sfTemp, true));
    return true;
  } catch (const std::exception &) {
    const std::u16string message =
        UninstallMode_
            ? data.GetTextFmt(txtUnFolderLeft, Utf8OfAnsi(IncludeTrailingBackslash(
                                                   ExtractFileDir(ExecutablePath_), AnsiLeadBytes())))
            : data.GetText(txtCannotRun);
    ShowError(nullptr, Wide(message));
    return false;
  }
}

void TFormInstaller::ShowBanner(const TPvData &data) {
  if (!data.Banner.Empty())
    ImgBanner->SetImage(TImage::FromJpeg(data.Banner));
}

void TFormInstaller::SetupInstallMode() {
  Installer = std::make_unique<TPvInstall>();
  if (!LoadData(*Installer))
    return;
  // Checked before anything runs or is shown: a damaged installer never touches the machine. Its
  // translations may be damaged too, so the text is the built-in one.
  if (const std::string damage = DamageOf(*Installer); !damage.empty()) {
    if (Log_)
      Log_->Line(LogOutcome(kExitCannotLoad, "the installer is damaged: " + Utf8OfAnsi(damage)));
    ShowError(nullptr, Wide(TPvTrans().GetText(txtDamaged)));
    return;
  }
  ApplyTexts(*Installer);
  const std::u16string name = U16(Installer->ProductName);
  const std::string label = Utf16ToUtf8(VersionLabel(name, Installer->VersionMajor, Installer->VersionMinor));
  Window_->SetText(Wide(name) + L" - " + Text(txtInstall));
  LabelStart1->SetText(Wide(Installer->GetTextFmt(txtWelcome, label)));
  LabelStart2->SetCaption(Installer->GetTextFmt(txtWelcomeBody, label));
  LabelFinish2->SetText(Wide(Installer->GetTextFmt(txtFinishBody, Utf16ToUtf8(name))));
  ShowBanner(*Installer);
  if (!Installer->InfoText.empty())
    RichInfo->Load(Installer->InfoText);
  RichLicense->Load(Installer->LicenseText);
  if (!Installer->NewsText.empty())
    RichNews->Load(Installer->NewsText);
  Flow_ = TWizardFlow::Install(*Installer);
  Started_ = true;
  RunProgramsAt(*Installer, Report_, kRunAtSetUp);
}

void TFormInstaller::SetupUninstallMode() {
  Uninstaller = std::make_unique<TPvUninstall>();
  if (!LoadData(*Uninstaller))
    return;
  // This program writes its uninstall data with their checksum, so data without one are damaged
  // too: nothing is removed on their word.
  if (!Uninstaller->HasIntegrity || !Uninstaller->Intact) {
    if (Log_)
      Log_->Line(LogOutcome(kExitCannotLoad, "the uninstall data are damaged"));
    ShowError(nullptr, Wide(TPvTrans().GetText(txtDamaged)));
    return;
  }
  ApplyTexts(*Uninstaller);
  const std::u16string name = U16(Uninstaller->ProductName);
  const std::string label =
      Utf16ToUtf8(VersionLabel(name, Uninstaller->VersionMajor, Uninstaller->VersionMinor));
  Window_->SetText(Wide(name) + L" - " + Text(txtUninstall));
  LabelStart1->SetText(Wide(Uninstaller->GetTextFmt(txtUnWelcome, label)));
  LabelStart2->SetCaption(Uninstaller->GetTextFmt(txtUnWelcomeBody, label));
  LabelFinish1->SetText(Text(txtUnFinishTitle));
  LabelFinish2->SetText(Wide(Uninstaller->GetTextFmt(txtUnFinishBody, Utf16ToUtf8(name))));
  CheckRun->SetVisible(false);
  ComboRun->SetVisible(false);
  LabelProgress1->SetText(Text(txtUnProgressTitle));
  LabelProgress2->SetText(Text(txtUnProgressSubtitle));
  LabelProgress3->SetText(Text(txtUnProgressStatus));
  ShowBanner(*Uninstaller);
  Flow_ = TWizardFlow::Uninstall();
  Started_ = true;
}

void TFormInstaller::ApplyTexts(const TPvData &data) {
  auto text = [&](std::int32_t id) { return Wide(data.GetText(id)); };
  BtnNext->SetText(Wide(NextCaption(data.GetText(txtNext))));
  BtnPrev->SetText(Wide(PrevCaption(data.GetText(txtPrev))));
  BtnCancel->SetText(text(txtCancel));
  Label6->SetText(text(txtClickNext));
  Label7->SetText(text(txtInfoTitle));
  Label8->SetText(text(txtInfoSubtitle));
  Label5->SetText(text(txtLicenseIntro));
  Label3->SetText(text(txtLicenseTitle));
  Label4->SetText(text(txtLicenseSubtitle));
  RadioAccept->SetText(text(txtAccept));
  RadioNotAccept->SetText(text(txtDecline));
  Label9->SetText(text(txtFolderIntro));
  BtnAddMetaTrader->SetText(Wide(AddFolderCaption(data.GetText(txtAddFolder))));
  Label10->SetText(text(txtDestTitle));
  Label11->SetText(text(txtDestSubtitle));
  Label12->SetText(text(txtReadyIntro));
  Label13->SetText(text(txtReadyTitle));
  Label14->SetText(text(txtReadySubtitle));
  LabelProgress3->SetText(text(txtProgressStatus));
  LabelProgress1->SetText(text(txtProgressTitle));
  LabelProgress2->SetText(text(txtProgressSubtitle));
  Label1->SetText(text(txtFinishIntro));
  Label2->SetText(text(txtNewsTitle));
  Label22->SetText(text(txtNewsSubtitle));
  LabelFinish1->SetText(text(txtFinishTitle));
  CheckRun->SetText(text(txtRunAfter));
}

// --- navigation ---

TPanel &TFormInstaller::PagePanel(TWizardPage page) {
  switch (page) {
  case TWizardPage::PanelInfo:
    return *PanelInfo;
  case TWizardPage::PanelLicense:
    return *PanelLicense;
  case TWizardPage::PanelFolder:
    return *PanelFolder;
  case TWizardPage::PanelReady:
    return *PanelReady;
  case TWizardPage::PanelProgress:
    return *PanelProgress;
  case TWizardPage::PanelNews:
    return *PanelNews;
  case TWizardPage::PanelStart:
    break;
  }
  return *PanelStart;
}

void TFormInstaller::Apply(const TWizardStep &step) {
  if (step.ShowTerminalRunning)
    ShowError(Window_.get(), Text(txtTerminalRunning));
  const TWizardView &view = step.View;
  BtnPrev->SetEnabled(view.PrevEnabled);
  BtnNext->SetEnabled(view.NextEnabled);
  BtnCancel->SetEnabled(view.CancelEnabled);
  BtnCancel->SetText(Text(view.CancelCaptionId));
  if (!step.Moved)
    return;
  if (step.ScanTerminals)
    ScanTerminals();
  if (step.FillReadySummary)
    FillReadySummary();
  const bool finish = view.StartSubPanel == TStartSubPanel::Finish;
  PanelFinish->SetVisible(finish);
  PanelInstall->SetVisible(!finish);
  (finish ? PanelFinish : PanelInstall)->BringToFront();
  TPanel &front = PagePanel(view.Page);
  front.SetVisible(true);
  front.BringToFront();
  for (TPanel *page :
       {PanelStart.get(), PanelInfo, PanelLicense, PanelFolder, PanelReady, PanelProgress, PanelNews})
    if (page != &front)
      page->SetVisible(false);
  if (step.Repaint)
    RedrawWindow(Window_->Raw(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (!step.Run)
    return;
  try {
    if (UninstallMode_)
      RunUninstall();
    else
      RunInstall();
  } catch (const std::exception &e) {
    ExitCode_ = kExitFailed;
    if (Log_)
      Log_->Line(LogOutcome(kExitFailed, Utf8OfAnsi(e.what())));
    ShowError(Window_.get(), MessageOf(e));
    Apply(Flow_.RunFailed());
    return;
  }
  ExitCode_ = Report_.Warnings > 0 ? kExitWarnings : kExitDone;
  if (Log_)
    Log_->Line(LogOutcome(static_cast<TExitCode>(ExitCode_)));
  Apply(Flow_.RunEnded());
}

void TFormInstaller::BtnNextClick() {
  Apply(Flow_.Next([] { return TerminalRunning(); }));
}

void TFormInstaller::BtnPrevClick() { Apply(Flow_.Prev()); }

void TFormInstaller::BtnCancelClick() {
  const TWizardClose close = Flow_.Cancel();
  if (!close.Close)
    return;
  if (close.FinishActions)
    FinishActions();
  Window_->Close();
}

// --- terminal folders ---

void TFormInstaller::ScanTerminals() {
  ListMetaTrader->Clear();
  TerminalPaths_.clear();
  const std::string root = GetSysFolder(sfProgramFiles, false);
  TerminalPaths_ = GivenTerminals_.empty() ? DiscoverTerminalFolders(root) : GivenTerminals_;
  const bool found = !TerminalPaths_.empty();
  if (!found)
    TerminalPaths_.push_back(root + "\\MetaTrader 4");
  for (const std::string &folder : TerminalPaths_)
    ListMetaTrader->Add(AnsiToWide(folder), true);
  if (!found)
    ShowWarning(Window_.get(), Text(txtNoTerminal));
}

void TFormInstaller::BtnAddMetaTraderClick() {
  const std::optional<std::wstring> chosen =
      BrowseForFolder(*Window_, Text(txtSelectTerminal), AnsiToWide(GetSysFolder(sfProgramFiles, false)));
  if (!chosen)
    return;
  TerminalPaths_.push_back(WideToAnsi(*chosen));
  ListMetaTrader->Add(*chosen, true);
}

// --- ready, progress, finish ---

void TFormInstaller::FillReadySummary() {
  std::vector<std::u16string> ticked;
  std::vector<std::u16string> dataFolders;
  const std::vector<TDataFolder> found = ListDataFolders();
  for (std::size_t i = 0; i < TerminalPaths_.size(); ++i)
    if (ListMetaTrader->Checked(i)) {
      ticked.push_back(U16(TerminalPaths_[i]));
      dataFolders.push_back(U16(DataFolderOf(TerminalPaths_[i], found)));
    }
  const std::vector<std::u16string> lines = ReadySummary(
      *Installer, U16(Installer->ProductName), ticked, U16(GetSysFolder(sfProgramFiles, true)), dataFolders);
  std::vector<std::wstring> wide;
  for (const std::u16string &line : lines)
    wide.push_back(Wide(line));
  MemoReady->SetLines(wide);
}

void TFormInstaller::RunInstall() {
  ComboRun->Clear();
  std::vector<std::string> terminals;
  for (std::size_t i = 0; i < TerminalPaths_.size(); ++i) {
    if (!ListMetaTrader->Checked(i))
      continue;
    terminals.push_back(TerminalPaths_[i]);
    if (HoldsTerminal(TerminalPaths_[i]))
      ComboRun->Add(AnsiToWide(TerminalPaths_[i]));
  }
  Report_.OnProgress = [this](const std::string &message, std::int32_t percent) {
    ProgressHandler(message, percent);
  };
  Report_.OnDiagnostic = [this](const std::string &message) {
    if (Log_)
      Log_->Line("Note: " + Utf8OfAnsi(message));
  };
  {
    // The window paints and answers the system during the run, but acts on no input.
    TMainWindow::TInputBlock block(*Window_);
    TInstallRun(*Installer, Report_, terminals).Execute();
  }
  ProgressBar1->SetPosition(100);
  if (ComboRun->Count() > 0) {
    CheckRun->SetChecked(true);
    ComboRun->SetItemIndex(0);
  } else {
    CheckRun->SetChecked(false);
    CheckRun->SetVisible(false);
    ComboRun->SetVisible(false);
  }
}

void TFormInstaller::RunUninstall() {
  Report_.OnProgress = [this](const std::string &message, std::int32_t percent) {
    ProgressHandler(message, percent);
  };
  Report_.OnDiagnostic = [this](const std::string &message) {
    if (Log_)
      Log_->Line("Note: " + Utf8OfAnsi(message));
  };
  {
    TMainWindow::TInputBlock block(*Window_);
    TUninstallRun(*Uninstaller, Report_).Execute();
  }
  ProgressBar1->SetPosition(100);
}

void TFormInstaller::ProgressHandler(const std::string &message, std::int32_t percent) {
  if (Log_)
    Log_->Line(message);
  MemoProgress->AppendLine(Utf8ToWide(message));
  ProgressBar1->SetPosition(std::clamp(percent, 0, 100));
  Window_->PumpIgnoringInput();
}

void TFormInstaller::FinishActions() {
  if (UninstallMode_) {
    ScheduleSelfDelete(ExecutablePath_, true);
    return;
  }
  const int chosen = ComboRun->ItemIndex();
  if (CheckRun->Checked() && chosen >= 0) {
    const std::wstring folder = ComboRun->Item(static_cast<std::size_t>(chosen));
    if (!folder.empty())
      ShellOpen(folder + L"\\terminal.exe");
  }
}

void TFormInstaller::LabelStart2LinkClick(const std::u16string &linkText) {
  ShellOpen(Wide(LinkTarget(linkText)));
}

} // namespace eapack
