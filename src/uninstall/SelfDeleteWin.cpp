// Self-removal: a batch in a folder of its own under the temporary folder deletes the uninstaller
// once its process has ended.
#include <cstdio>

#include "install/SysFolders.h"
#include "platform/Files.h"
#include "platform/Handles.h"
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
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%03u", unsigned{t.wYear}, unsigned{t.wMonth},
                unsigned{t.wDay}, unsigned{t.wHour}, unsigned{t.wMinute}, unsigned{t.wSecond},
                unsigned{t.wMilliseconds});
  return text;
}

// The security descriptor of kBatchFolderSecurity.
class TAdminOnlySecurity {
public:
  TAdminOnlySecurity() {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(AnsiToWide(kBatchFolderSecurity).c_str(),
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
    if (CreateDirectoryW(AnsiToWide(path).c_str(), security.Attributes()))
      return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return {};
  }
  return {};
}

} // namespace

bool ScheduleSelfDelete(const std::string &filePath, bool removeFolder) {
  std::string folder;
  std::string batchPath;
  try {
    const std::string temp = GetSysFolder(sfTemp, true);
    const std::string system = GetSysFolder(sfSystem, false);
    if (temp == "\\" || system.empty())
      return false;
    TAdminOnlySecurity security;
    if (!security.Valid())
      return false;
    const std::string stamp = TimeStamp();
    folder = CreateOwnFolder(temp, stamp, security);
    if (folder.empty())
      return false;

    TSelfDeleteBatch batch;
    batch.FilePath = filePath;
    const std::string fileFolder = ExtractFileDir(filePath);
    if (removeFolder && !fileFolder.empty())
      batch.FolderPath = IncludeTrailingBackslash(fileFolder, AnsiLeadBytes());
    batch.BatchPath = folder + "\\" + stamp + ".bat";
    batch.BatchFolder = folder;
    batch.SystemFolder = system;
    batchPath = batch.BatchPath;
    const std::string text = SelfDeleteBatchText(batch);

    // Created new and held open against writes and deletion until the interpreter has been made.
    TWinFile file(batch.BatchPath, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);
    file.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));

    const std::wstring cmd = AnsiToWide(system + "\\cmd.exe");
    // /c with the batch in two pairs of quotes: the interpreter strips the outer pair and runs the
    // quoted path, blanks and all. /d: no AutoRun commands.
    std::wstring line = L"\"" + cmd + L"\" /d /c \"\"" + AnsiToWide(batch.BatchPath) + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    // The current folder is the temporary folder, so that neither the uninstaller's folder nor the
    // batch's own is kept in use.
    if (!CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, nullptr, AnsiToWide(temp).c_str(), &startup,
                        &info)) {
      file.Close();
      RemoveFile(batchPath);
      RemoveFolder(folder);
      return false;
    }
    TKernelHandle process(info.hProcess);
    TKernelHandle thread(info.hThread);
    file.Close();
    SetPriorityClass(process.Raw(), IDLE_PRIORITY_CLASS); // not every system honours the creation flag
    SetThreadPriority(thread.Raw(), THREAD_PRIORITY_IDLE);
    ResumeThread(thread.Raw());
    return true;
  } catch (const Exception &) {
    if (!batchPath.empty())
      RemoveFile(batchPath);
    if (!folder.empty())
      RemoveFolder(folder);
    return false;
  }
}

} // namespace eapack
