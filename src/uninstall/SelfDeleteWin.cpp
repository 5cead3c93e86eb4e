// Self-removal: a batch in a folder of its own under the temporary folder deletes the uninstaller
// once its process has ended.
#include "core/DateTimeStamp.h"
#include "core/ScopeGuard.h"
#include "install/SysFolders.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "uninstall/SelfDelete.h"

#include <sddl.h> // after the Windows headers it builds on

namespace eapack {

namespace {

// The local time as yyyymmddhhnnsszzz.
std::string TimeStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return DateTimeStamp({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds});
}

// The security descriptor of kBatchFolderSecurity.
class TAdminOnlySecurity {
public:
  TAdminOnlySecurity() {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(Utf8ToWide(kBatchFolderSecurity).c_str(),
                                                              SDDL_REVISION_1, &Descriptor_, nullptr))
      Descriptor_ = nullptr;
    Attributes_.nLength = sizeof Attributes_;
    Attributes_.lpSecurityDescriptor = Descriptor_;
    Attributes_.bInheritHandle = FALSE;
  }
  TAdminOnlySecurity(const TAdminOnlySecurity &) = delete;
  TAdminOnlySecurity &operator=(const TAdminOnlySecurity &) = delete;
  ~TAdminOnlySecurity() {
    if (Descriptor_)
      LocalFree(Descriptor_);
  }
  bool Valid() const { return Descriptor_ != nullptr; }
  SECURITY_ATTRIBUTES *Attributes() { return &Attributes_; }

private:
  PSECURITY_DESCRIPTOR Descriptor_ = nullptr;
  SECURITY_ATTRIBUTES Attributes_{};
};

// Creates a new folder under `parent` (which ends with a backslash), named by `stamp` or, when a
// folder or file of that name exists, by the stamp and a number; never one that existed before.
// Empty when none can be made.
std::string CreateOwnFolder(const std::string &parent, const std::string &stamp,
                            TAdminOnlySecurity &security) {
  for (int n = 0; n < 100; ++n) {
    const std::string path = parent + stamp + (n ? "-" + std::to_string(n) : "");
    if (CreateDirectoryW(Utf8ToWide(path).c_str(), security.Attributes()))
      return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return {};
  }
  return {};
}

} // namespace

bool ScheduleSelfDelete(const std::string &filePath, bool removeFolder) {
  try {
    const std::string temp = GetSysFolder(sfTemp, true);
    const std::string system = GetSysFolder(sfSystem, false);
    if (temp == "\\" || system.empty())
      return false;
    TAdminOnlySecurity security;
    if (!security.Valid())
      return false;
    const std::string stamp = TimeStamp();
    const std::string folder = CreateOwnFolder(temp, stamp, security);
    if (folder.empty())
      return false;
    const std::string batchPath = folder + "\\" + stamp + ".bat";
    // Until the interpreter is on its way, a failure takes the batch and its folder away again.
    TScopeGuard removeBatch([&] {
      RemoveFile(batchPath);
      RemoveFolder(folder);
    });

    TSelfDeleteBatch batch;
    batch.FilePath = filePath;
    const std::string fileFolder = ExtractFileDir(filePath);
    if (removeFolder && !fileFolder.empty())
      batch.FolderPath = IncludeTrailingBackslash(fileFolder);
    batch.BatchPath = batchPath;
    batch.BatchFolder = folder;
    batch.SystemFolder = system;
    const std::string text = SelfDeleteBatchText(batch);

    // Created new and held open against writes and deletion until the interpreter has been made.
    TWinFile file(batch.BatchPath, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);
    file.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));

    // /c with the batch in two pairs of quotes: the interpreter strips the outer pair and runs the
    // quoted path, blanks and all. /d: no AutoRun commands. The current folder is the temporary
    // folder, so that neither the uninstaller's folder nor the batch's own is kept in use.
    const std::string cmd = system + "\\cmd.exe";
    TStartOptions options;
    options.Suspended = true;
    options.Hidden = true;
    options.IdlePriority = true;
    options.Environment = SelfDeleteVariables(batch);
    std::optional<TProcess> interpreter =
        TProcess::Start(cmd, "\"" + cmd + "\" /d /c \"\"" + batch.BatchPath + "\"\"", temp, options);
    if (!interpreter)
      return false;
    file.Close();
    interpreter->Resume();
    removeBatch.Release();
    return true;
  } catch (const Exception &) {
    return false;
  }
}

} // namespace eapack
