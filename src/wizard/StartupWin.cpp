#include "wizard/StartupWin.h"

#include "package/PvClasses.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "wizard/WizardTexts.h"

namespace eapack {

std::string DamageOf(const TPvInstall &install) {
  std::int64_t size = 0; // only measured against integrity data
  if (install.Integrity)
    size = TWinFile(install.FileName, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting).GetSize();
  return IntegrityProblem(install, size);
}

std::string ProgramFilePath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return WideToAnsi(path);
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
  for (int attempt = 0;; ++attempt) {
    const std::string path = folder + stamp + (attempt ? "-" + std::to_string(attempt) : "") + ".dat";
    try {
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
      TWinFile from(source, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
      copy->CopyFrom(from, from.GetSize());
    }
    copy->Seek(0, TSeekOrigin::Beginning);
    data.LoadFromStream(*copy);
  } catch (...) {
    const std::string path = copy->FileName();
    copy.reset();
    RemoveFile(path); // nothing of ours is left behind for a copy that cannot serve
    throw;
  }
  data.FileName = copy->FileName();
  return copy;
}

} // namespace eapack
