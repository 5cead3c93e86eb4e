#pragma once
// The wizard's one window: the installer, or the uninstaller when the program's file is named
// Uninstall.exe.
#include <memory>
#include <string>
#include <vector>

#include "install/RunReport.h"
#include "linklabel/UniLinkLabelWin.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"
#include "platform/Files.h"
#include "ui/Controls.h"
#include "ui/Pictures.h"
#include "ui/RichViewer.h"
#include "ui/Window.h"
#include "wizard/RunLogWin.h"
#include "wizard/WizardFlow.h"

namespace eapack {

class TFormInstaller {
public:
  // Chooses the mode from the executable's file name, loads the data, applies the texts and shows
  // the first page. When the data cannot be loaded it says so and Started() is false. With a log,
  // the run's lines go there too; given terminal folders take the place of the scanned ones.
  explicit TFormInstaller(const std::string &executablePath, TRunLog *log = nullptr,
                          std::vector<std::string> givenTerminals = {});
  // Runs the programs of the wizard's end (install mode, with the package loaded).
  ~TFormInstaller();
  TFormInstaller(const TFormInstaller &) = delete;
  TFormInstaller &operator=(const TFormInstaller &) = delete;

  bool Started() const { return Started_; }
  // What the program ends with: done, done with warnings, or failed (see TExitCode).
  int ExitCode() const { return ExitCode_; }
  // The message loop, until the window closes.
  int Run();

private:
  struct THeader; // the white strip at the top of the pages other than the start panel

  void CreateComponents();
  TPanel &AddPage(int id, int titleLabelId, int subtitleLabelId);
  bool LoadData(TPvData &data);
  void SetupInstallMode();
  void SetupUninstallMode();
  void ApplyTexts(const TPvData &data);
  void ShowBanner(const TPvData &data);
  TPvData &Data() const;
  std::wstring Text(std::int32_t id) const;

  // Navigation: applies what the page flow decided.
  void Apply(const TWizardStep &step);
  TPanel &PagePanel(TWizardPage page);
  void BtnNextClick();
  void BtnPrevClick();
  void BtnCancelClick();

  void ScanTerminals();
  void BtnAddMetaTraderClick();
  void FillReadySummary();
  void RunInstall();
  void RunUninstall();
  void ProgressHandler(const std::string &message, std::int32_t percent);
  void FinishActions();
  void LabelStart2LinkClick(const std::u16string &linkText);

  std::string ExecutablePath_;
  TRunLog *Log_;
  std::vector<std::string> GivenTerminals_;
  int ExitCode_ = 0;
  bool UninstallMode_ = false;
  bool Started_ = false;
  std::unique_ptr<TPvInstall> Installer;
  std::unique_ptr<TPvUninstall> Uninstaller;
  TRunReport Report_;                       // of the run and of the programs run outside it
  std::unique_ptr<TWinFile> TemporaryCopy_; // held while the data are read from it
  TWizardFlow Flow_;
  std::vector<std::string> TerminalPaths_; // the entries of ListMetaTrader, ANSI

  // Fonts outlive the controls that use them.
  TFont HeadingFont_ = TFont::Heading();
  TFont TitleFont_ = TFont::HeaderTitle();
  std::unique_ptr<TMainWindow> Window_;

  std::unique_ptr<TPanel> Panel1;
  std::unique_ptr<TSeparator> Panel1Line;
  std::unique_ptr<TButton> BtnPrev, BtnNext, BtnCancel;

  std::unique_ptr<TPanel> PanelStart, PanelInstall, PanelFinish;
  std::unique_ptr<TPicture> ImgBanner;
  std::unique_ptr<TLabel> LabelStart1, LabelFinish1, LabelFinish2;
  std::unique_ptr<TUniLinkLabel> LabelStart2;
  std::unique_ptr<TCheckBox> CheckRun;
  std::unique_ptr<TComboList> ComboRun;

  std::vector<std::unique_ptr<TPanel>> Panels_;
  std::vector<std::unique_ptr<TWindow>> HeaderParts_;
  TPanel *PanelInfo = nullptr, *PanelLicense = nullptr, *PanelFolder = nullptr, *PanelReady = nullptr,
         *PanelProgress = nullptr, *PanelNews = nullptr;
  std::unique_ptr<TLabel> Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
      Label11, Label12, Label13, Label14, Label22, LabelProgress1, LabelProgress2, LabelProgress3;
  std::unique_ptr<TRichViewer> RichInfo, RichLicense, RichNews;
  std::unique_ptr<TRadioButton> RadioAccept, RadioNotAccept;
  std::unique_ptr<TCheckList> ListMetaTrader;
  std::unique_ptr<TFlatButton> BtnAddMetaTrader;
  std::unique_ptr<TMemo> MemoReady, MemoProgress;
  std::unique_ptr<TProgressBar> ProgressBar1;
};

} // namespace eapack
