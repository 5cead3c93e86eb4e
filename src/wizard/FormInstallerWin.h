#pragma once
// The wizard's one window: the pages of the installer, or of the uninstaller, from the first to the
// last, driven by the page flow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "install/RunReport.h"
#include "ui/Window.h"
#include "wizard/RunLogWin.h"
#include "wizard/StartupWin.h"
#include "wizard/WizardFlow.h"
#include "wizard/WizardPagesWin.h"

namespace eapack {

class TFormInstaller : private TRunView {
public:
  // Builds the pages of the loaded `startup`'s mode, applies its texts, runs the package's set-up
  // programs and shows the first page. With a log, the run's lines go there too; given terminal
  // folders take the place of the scanned ones.
  TFormInstaller(TStartup &startup, TRunLog *log, std::vector<std::string> givenTerminals = {});
  // Runs the programs of the wizard's end (however it ends).
  ~TFormInstaller();
  TFormInstaller(const TFormInstaller &) = delete;
  TFormInstaller &operator=(const TFormInstaller &) = delete;

  // What the program ends with: done, done with warnings, or failed (see TExitCode).
  int ExitCode() const { return ExitCode_; }
  // The message loop, until the window closes.
  int Run();

private:
  std::wstring Text(std::int32_t id) const;
  void ApplyTexts();
  void ApplyModeTexts();
  void LoadDocuments();

  // Navigation: shows what the page flow decided; a step that starts the run runs it.
  void Apply(const TWizardStep &step);
  void ShowStep(const TWizardStep &step);
  void ShowPage(TWizardPage page);
  TWizardStep RunAndReport();
  void Next();
  void Cancel();

  void ScanTerminals();
  void AddTerminal();
  // Gives the controls that show folder paths a font that shows these folders' names too.
  void FitPathFont(const std::vector<std::string> &folders);
  // At a new scale: every control at its place and every font at its size anew.
  void Rescale();
  void FillReadySummary();
  void ShowLine(const std::string &utf8Line, std::int32_t percent) override;
  void FinishActions();

  TStartup &Startup_;
  TRunLog *Log_;
  std::vector<std::string> GivenTerminals_;
  TWizardFlow Flow_;
  TRunReport Report_;
  int ExitCode_ = 0;

  // Fonts outlive the controls that use them; the window its pages.
  TWizardFonts Fonts_;
  std::unique_ptr<TFont> PathFont_; // none while the window's font shows every folder
  std::wstring PathSample_;
  std::wstring PathFace_;
  TMainWindow Window_;
  TButtonBar Buttons_;
  TStartPage Start_;
  TDocumentPage Info_;
  TLicensePage License_;
  TFolderPage Folder_;
  TReadyPage Ready_;
  TProgressPage Progress_;
  TDocumentPage News_;
};

} // namespace eapack
