/*
 * Carries the program from its own path to loaded, checked data and then to the run. The
 * constructor picks the mode from the file name and where the data come from. Load reads the data,
 * falling back to a temporary copy when the file cannot be opened, keeps one language's
 * translations and only then checks for damage. Execute, RunProgramsAt and RemoveUninstaller are
 * meant to follow a Load that returned nothing. The free functions supply the integrity measure,
 * the uninstall data's location, the font sample and the temporary copy with its clock-based name.
 */
#include "wizard/StartupWin.h"

#include "install/InstallRun.h"
#include "install/RunReport.h"
#include "install/SysFolders.h"
#include "package/PvClasses.h"
#include "package/PvUninstall.h"
#include "package/Signature.h"
#include "package/SubStreams.h"
#include "package/UninstallData.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "texts/DefStrings.h"
#include "texts/Languages.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/UninstallRun.h"
#include "wizard/CommandLine.h"
#include "wizard/TerminalsWin.h"
#include "wizard/WizardTexts.h"

namespace eapack {

namespace {

// Each code unit is widened or narrowed on its own; on Windows wchar_t and char16_t are both 16
// bits wide, so UTF-16 text passes through unchanged.
std::wstring WideOf(const std::u16string &text) { return {text.begin(), text.end()}; }
std::u16string U16Of(const std::wstring &text) { return {text.begin(), text.end()}; }

// The built-in text: the translations of a damaged file cannot be trusted.
TStartProblem Damaged(const std::string &detail) { return {detail, WideOf(TPvTrans().GetText(txtDamaged))}; }

} // namespace

// --- start-up ---

TStartup::TStartup(std::string executablePath)
    : ExecutablePath_(std::move(executablePath)),
      Uninstalling_(IsUninstallerName(FileNamePart(U16Of(Utf8ToWide(ExecutablePath_))))) {
  // Data_ is created for the mode before anything is read, so Data() and LogHeader can be used
  // even when Load fails.
  if (Uninstalling_)
    Data_ = std::make_unique<TPvUninstall>();
  else
    Data_ = std::make_unique<TPvInstall>();
  // Only the uninstaller may read from a separate data file beside it (UninstallDataSource); the
  // installer always reads its own file.
  DataPath_ = Uninstalling_ ? UninstallDataSource(ExecutablePath_) : ExecutablePath_;
}

TStartup::~TStartup() = default;

const TPvInstall &TStartup::Installer() const { return static_cast<const TPvInstall &>(*Data_); }

std::optional<TStartProblem> TStartup::Load(std::optional<std::uint16_t> language) {
  if (std::optional<TStartProblem> problem = LoadData())
    return problem;
  // Loaded_ is set before the damage check, so a damaged file still gives its product name to
  // LogHeader.
  Loaded_ = true;
  KeepLanguage(Data_->Translations,
               ChooseLanguage(Data_->Translations, GetUserDefaultUILanguage(), language));
  // Checked before anything runs or is shown: a damaged file never touches the machine.
  return CheckDamage();
}

std::optional<TStartProblem> TStartup::LoadData() {
  try {
    Data_->LoadFromFile(DataPath_);
    return std::nullopt;
  } catch (const EFOpenError &) {
    // The file itself cannot be opened (as from some network drives): read a copy instead.
  } catch (const std::exception &e) {
    // The file opens but its data cannot be read: the reader says why.
    return TStartProblem{ExceptionUtf8(e), ExceptionText(e)};
  }
  // Reached only after EFOpenError; TemporaryCopy_ keeps the copy open for as long as the data are
  // in use.
  try {
    TemporaryCopy_ = LoadFromTemporaryCopy(*Data_, DataPath_, GetSysFolder(sfTemp, true));
    return std::nullopt;
  } catch (const std::exception &e) {
    // The uninstaller's message is formatted with the program's folder, trailing backslash
    // included; the installer's message is a fixed text.
    const std::string folder = IncludeTrailingBackslash(ExtractFileDir(ExecutablePath_));
    const std::u16string message =
        Uninstalling_ ? Data_->GetTextFmt(txtUnFolderLeft, folder) : Data_->GetText(txtCannotRun);
    return TStartProblem{ExceptionUtf8(e), WideOf(message)};
  }
}

std::optional<TStartProblem> TStartup::CheckDamage() const {
  if (Uninstalling_) {
    // This program writes its uninstall data with their checksum, so data without one are damaged
    // too: nothing is removed on their word.
    const auto &uninstall = static_cast<const TPvUninstall &>(*Data_);
    if (!uninstall.HasIntegrity || !uninstall.Intact)
      return Damaged("the uninstall data are damaged");
    return std::nullopt;
  }
  if (const std::string damage = DamageOf(Installer()); !damage.empty())
    return Damaged("the installer is damaged: " + damage);
  return std::nullopt;
}

std::string TStartup::LogHeader() const {
  // Before Load has read the data, the product name is left empty; the version fields are passed
  // as they stand.
  return eapack::LogHeader(Loaded_ ? Data_->ProductName : std::string(), Data_->VersionMajor,
                           Data_->VersionMinor, Uninstalling_);
}

void TStartup::RunProgramsAt(TRunReport &report, int moment) const {
  if (!Uninstalling_)
    eapack::RunProgramsAt(Installer(), report, moment);
}

TExitCode TStartup::Execute(TRunReport &report, const std::vector<std::string> &terminalFolders) {
  if (Uninstalling_)
    TUninstallRun(static_cast<TPvUninstall &>(*Data_), report).Execute();
  else
    TInstallRun(static_cast<TPvInstall &>(*Data_), report, terminalFolders).Execute();
  // Any warning in the report turns a finished run into kExitWarnings; a failing run raises
  // instead of returning.
  return report.Warnings > 0 ? kExitWarnings : kExitDone;
}

void TStartup::RemoveUninstaller() const {
  // A data file beside the program is removed at once; the program itself is still running, so its
  // removal can only be scheduled.
  if (DataPath_ != ExecutablePath_)
    RemoveFile(DataPath_);
  ScheduleSelfDelete(ExecutablePath_, true);
}

TTerminalChoice ChooseTerminalFolders(const std::vector<std::string> &given) {
  if (!given.empty())
    return {given, false};
  // With no given folders, the discovered terminals are used; when none are found, the single
  // default entry comes back with Defaulted set, so the caller can tell it apart.
  const std::string root = GetSysFolder(sfProgramFiles, false);
  TTerminalChoice choice{DiscoverTerminalFolders(root), false};
  if (choice.Folders.empty()) {
    choice.Folders.push_back(root + "\\MetaTrader 4");
    choice.Defaulted = true;
  }
  return choice;
}

// --- damage, the program's path, the temporary copy ---

std::string DamageOf(const TPvInstall &install) {
  std::int64_t size = 0; // only measured against integrity data
  if (install.Integrity) {
    // FileName is reopened here, so after a load from a temporary copy it is the copy that gets
    // measured.
    TWinFile file(install.FileName, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
    // A signature added after the build lies beyond the length the integrity data record.
    size = LengthWithoutSignature(file, file.GetSize(), install.Integrity->Length);
  }
  return IntegrityProblem(install, size);
}

std::string UninstallDataSource(const std::string &program) {
  const std::string dataFile = UninstallDataPath(program);
  try {
    TWinFile file(program, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
    // A start offset of 0 means the program file carries no data of its own, so the data file
    // beside it is the source.
    return ReadStartOffset(file) == 0 ? dataFile : program;
  } catch (const EFOpenError &) {
    // The data file is used only if it exists; otherwise the program path is returned, and loading
    // it reports the failure.
    return FileExists(dataFile) ? dataFile : program;
  } catch (const Exception &) {
    return program; // too short for a start offset: the reader says what is wrong
  }
}

std::wstring InterfaceSample(const TStartup &startup) {
  const TPvData &data = startup.Data();
  std::string sample;
  // The kept translations, each product string that is present and the installer's plain-text
  // documents are joined one per line; RTF documents are left out.
  for (std::int32_t i = 0; i < data.Translations.Count(); ++i)
    sample += data.Translations.Items(i).Text + "\n";
  for (const TPvProductField &field : kProductFields)
    if (field.Text)
      sample += data.*field.Text + "\n";
  if (!startup.Uninstalling())
    for (const std::string *document :
         {&startup.Installer().InfoText, &startup.Installer().LicenseText, &startup.Installer().NewsText})
      if (!IsRichText(*document))
        sample += *document + "\n";
  return Utf8ToWide(sample);
}

std::string ProgramFilePath() {
  // 32768 wide characters is the longest path Windows allows. A returned length equal to the
  // buffer size means the path was cut, and a length of 0 means failure; both give an empty path
  // rather than a partial one.
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return WideToUtf8(path);
}

namespace {

TDateTimeParts LocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

// A new file of a name nobody has: the clock's name, else the same with "-1", "-2", ... before
// ".dat".
std::unique_ptr<TWinFile> CreateCopyFile(const std::string &folder, const TDateTimeParts &now) {
  const std::string stamp = DateTimeStamp(now);
  // Attempt 0 uses the bare stamp, as <stamp>.dat, and attempt 1 gives <stamp>-1.dat. After
  // attempt 999, or on any error other than a taken name, the exception is passed on.
  for (int attempt = 0;; ++attempt) {
    const std::string path = folder + stamp + (attempt ? "-" + std::to_string(attempt) : "") + ".dat";
    try {
      // CreateNew fails on an existing name, so two runs in the same millisecond never share a
      // copy.
      return std::make_unique<TWinFile>(path, TFileAccess::ReadWrite, kShareRead, TFileCreation::CreateNew);
    } catch (const EFileError &e) {
      const bool taken = e.Code() == ERROR_FILE_EXISTS || e.Code() == ERROR_ALREADY_EXISTS;
      if (!taken || attempt >= 999)
        throw;
    }
  }
}

} // namespace

std::unique_ptr<TWinFile> LoadFromTemporaryCopy(TPvData &data, const std::string &source,
                                                const std::string &folder) {
  return LoadFromTemporaryCopy(data, source, folder, LocalNow());
}

std::unique_ptr<TWinFile> LoadFromTemporaryCopy(TPvData &data, const std::string &source,
                                                const std::string &folder, const TDateTimeParts &now) {
  std::unique_ptr<TWinFile> copy = CreateCopyFile(folder, now);
  try {
    {
      // The inner block closes the source before the load, so only the copy stays open.
      TWinFile from(source, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
      copy->CopyFrom(from, from.GetSize());
    }
    // Writing leaves the position at the copy's end, so the load would otherwise read nothing.
    copy->Seek(0, TSeekOrigin::Beginning);
    data.LoadFromStream(*copy);
  } catch (...) {
    const std::string path = copy->FileName();
    // The handle is closed first, because the open copy denies deletion to everyone, this call
    // included.
    copy.reset();
    RemoveFile(path); // nothing of ours is left behind for a copy that cannot serve
    throw;
  }
  // From here on, FileName names the copy, so later reads such as DamageOf open the copy rather
  // than the source.
  data.FileName = copy->FileName();
  return copy;
}

} // namespace eapack
